// suirei: the shogi program's entry.
#include <QApplication>
#include <string>

#include "app/srs2_app.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    StartupOptions options;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) options.arguments.push_back(args[i].toStdString());

    CSRS2App app;
    if (!app.InitInstance(std::move(options))) return 0;
    const int rc = QApplication::exec();
    app.Shutdown();
    return rc;
}
