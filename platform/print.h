// The printer's dialogs behind a seam: the print dialog, the preview window
// and the page set-up.  The program asks Printing(); the real seam shows Qt's
// QPrintDialog, QPrintPreviewDialog and QPageSetupDialog, a test installs a
// ScriptedPrinting that answers at once (and points the printer at a file).
#pragma once

#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace platform {

class PrintSeam {
public:
    virtual ~PrintSeam() = default;
    // The print dialog on printer: true to print, the printer set as chosen.
    virtual bool AskPrinter(QWidget* parent, QPrinter& printer) = 0;
    // The preview window of printer, open until the user closes it; it runs
    // paint (every page onto the printer it is given) whenever it needs the
    // pages again.
    virtual void ShowPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
    // The page set-up of printer: true when accepted.
    virtual bool PageSetup(QWidget* parent, QPrinter& printer) = 0;
};

// The seam in use (Qt's dialogs unless a test installed another).
PrintSeam& Printing();
// Installs a seam (null restores Qt's dialogs); returns the previous one.
PrintSeam* SetPrinting(PrintSeam* seam);

// For tests: counts the questions and answers from the functions, which may
// set up the printer as the user would in the dialog (a null one cancels).
// The preview paints once, without a window.
class ScriptedPrinting : public PrintSeam {
public:
    bool AskPrinter(QWidget*, QPrinter& printer) override;
    void ShowPreview(QWidget*, QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    bool PageSetup(QWidget*, QPrinter& printer) override;

    std::function<bool(QPrinter&)> choose;
    std::function<bool(QPrinter&)> setup;
    int asked = 0;
    int previews = 0;
    int setups = 0;
    // The printer's output file when the dialog was asked (what it proposed).
    std::string proposed_file;
};

// Installs a seam for the lifetime of the object.
class ScopedPrinting {
public:
    explicit ScopedPrinting(PrintSeam& seam) : previous_(SetPrinting(&seam)) {}
    ~ScopedPrinting() { SetPrinting(previous_); }
    ScopedPrinting(const ScopedPrinting&) = delete;
    ScopedPrinting& operator=(const ScopedPrinting&) = delete;

private:
    PrintSeam* previous_;
};

}  // namespace platform
