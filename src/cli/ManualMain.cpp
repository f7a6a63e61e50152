// Builds frntline's manual page from its template: the line ".\" COMMANDS" becomes the synopsis
// and command sections made from the commands' own help, so that the page and --help say the
// same. Used at build time only: frntline_manual TEMPLATE OUT.
#include <QFile>

#include "cli/CommandHelp.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    QFile in(QFile::decodeName(argv[1]));
    QFile out(QFile::decodeName(argv[2]));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        return 1;
    }
    QByteArray page = in.readAll();
    page.replace(QByteArrayLiteral(".\\\" COMMANDS\n"), CommandHelp::manualSections().toUtf8());
    return out.write(page) == page.size() && out.flush() ? 0 : 1;
}
