/*
 * Routes print, preview and page set-up requests through one process-wide pointer. While it is
 * null, the static Qt object answers with modal dialogs; otherwise the installed seam does. The
 * scripted seam counts each request and lets its callbacks decide the outcome.
 */
#include "platform/print.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace platform {
namespace {

class QtPrinting : public PrintSeam {
public:
    bool AskPrinter(QWidget* parent, QPrinter& printer) override {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    void ShowPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter&)>& paint) override {
        QPrintPreviewDialog dialog(&printer, parent);
        // Capturing paint by reference holds because exec() blocks here and the connection dies
        // with the dialog.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(*target); });
        dialog.exec();
    }

    bool PageSetup(QWidget* parent, QPrinter& printer) override {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

QtPrinting g_qt_printing;
PrintSeam* g_seam = nullptr;

}  // namespace

PrintSeam& Printing() { return g_seam ? *g_seam : g_qt_printing; }

// The pointer is not owned, so seam must stay alive until another is installed.
PrintSeam* SetPrinting(PrintSeam* seam) {
    PrintSeam* old = g_seam;
    g_seam = seam;
    return old;
}

bool ScriptedPrinting::AskPrinter(QWidget*, QPrinter& printer) {
    ++asked;
    // Taken before choose runs, since choose may change the output file.
    proposed_file = printer.outputFileName().toStdString();
    return choose && choose(printer);
}

void ScriptedPrinting::ShowPreview(QWidget*, QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    ++previews;
    paint(printer);
}

bool ScriptedPrinting::PageSetup(QWidget*, QPrinter& printer) {
    ++setups;
    return setup && setup(printer);
}

}  // namespace platform
