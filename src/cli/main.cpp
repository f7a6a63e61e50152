// frntline: look at, check, compare, build and picture front-line files from the command line,
// with the same reader, writer and save as the editor. This is the table of its commands.
#include <cstring>
#include <functional>
#include <new>

#include <QFile>
#include <QStringList>

#include "cli/CliIo.h"
#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "frontline/FileName.h"

namespace {

// The GNU form: name and version, then the copyright and the licence.
const char* const kVersion =
    "frntline (Korvane) " KORVANE_VERSION
    "\n"
    "Copyright (C) 2026 The Korvane developers\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// A name that does not come back from Qt as the same bytes would open another file.
QString escapedName(const QByteArray& raw) {
    QString shown;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7f
                     ? QString(QLatin1Char(c))
                     : QStringLiteral("\\x%1").arg(byte, 2, 16, QChar(u'0'));
    }
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString name = QFile::decodeName(raw);
        // merge's NAME (git's %P) only labels its messages: any bytes will do.
        const bool label = std::strcmp(argv[1], "merge") == 0 && i == argc - 1 && argc >= 6;
        if (label) {
            args << FileName::decode(raw);
            continue;
        }
        if (QFile::encodeName(name) != raw) {
            return CliIo::fail(CliIo::kUnusable,
                               QStringLiteral("the argument \"%1\" is not valid UTF-8, and a file "
                                              "of that name cannot be opened without the risk of "
                                              "opening another; rename it, or reach it through a "
                                              "link whose name is UTF-8")
                                   .arg(escapedName(raw)));
        }
        args << name;
    }
    if (args.isEmpty()) {
        return CliIo::usageError(QStringLiteral("no command given"));
    }
    const QString command = args.takeFirst();
    if (command == u"--version" || command == u"-V") {
        CliIo::out(QByteArrayView(kVersion));
        return CliIo::finish(0);
    }
    if (command == u"help" && !args.isEmpty()) {
        const CommandHelp::Command* asked = CommandHelp::find(args.first());
        if (!asked || args.size() > 1) {
            return CliIo::usageError(args.size() > 1
                                         ? QStringLiteral("help takes one command")
                                         : QStringLiteral("unknown command %1")
                                               .arg(FrontLineFile::quotedName(args.first())));
        }
        CliIo::outText(CommandHelp::help(*asked));
        return CliIo::finish(0);
    }
    if (command == u"--help" || command == u"-h" || command == u"help") {
        CliIo::outText(CommandHelp::usage());
        return CliIo::finish(0);
    }
    const std::pair<const char*, std::function<int()>> commands[] = {
        {"dump", [&] { return Commands::dump(args); }},
        {"check", [&] { return Commands::check(args); }},
        {"diff", [&] { return Commands::diff(args); }},
        {"apply", [&] { return Commands::apply(args); }},
        {"merge", [&] { return Commands::merge(args); }},
        {"textconv", [&] { return Commands::textconv(args); }},
        {"build", [&] { return Commands::build(args); }},
        {"render", [&] { return Commands::render(argc, argv, args); }},
        {"trace", [&] { return Commands::trace(argc, argv, args); }},
    };
    for (const auto& [name, run] : commands) {
        if (command != QLatin1String(name)) {
            continue;
        }
        // Every input is bounded so that this cannot happen; should the system still refuse
        // memory, the command ends with a message, not with an abort.
        try {
            return run();
        } catch (const std::bad_alloc&) {
            return CliIo::fail(CliIo::kUnusable,
                               QStringLiteral("out of memory; nothing was written"));
        }
    }
    return CliIo::usageError(
        QStringLiteral("unknown command %1").arg(FrontLineFile::quotedName(command)));
}
