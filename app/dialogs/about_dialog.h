// CAboutDlg: the version box with the operating system's name and the
// memory figures.
#pragma once

#include <QDialog>
#include <string>

#include "platform/shell.h"

class QLabel;

// "Total:%dMB+%dMB  Avail:%dMB+%dMB" (memory and swap, total and free).
std::string AboutMemoryText(const platform::MemoryFigures& figures);

class CAboutDlg : public QDialog {
public:
    CAboutDlg(const std::string& os_text, const std::string& memory_text, QWidget* parent = nullptr);

    QString OsText() const;
    QString MemoryText() const;

private:
    QLabel* os_ = nullptr;      // field 1168
    QLabel* memory_ = nullptr;  // field 1169
};
