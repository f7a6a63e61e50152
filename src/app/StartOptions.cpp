/*
 * Reads the arguments in one pass from left to right, stopping at the first error. Options are
 * recognised only until "--"; what matches no option becomes the single FILE.
 */
#include "app/StartOptions.h"

#include "frontline/FileName.h"

Result<StartOptions> StartOptions::parse(const std::vector<QByteArray>& args) {
    StartOptions options;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == "--map") {
            options.map = true;
            // The next argument is taken as the picture unless it starts with a dash: "--map a b"
            // gives picture a and file b, while "--map -- b" gives only file b.
            if (i + 1 < args.size() && !args[i + 1].startsWith('-')) {
                options.picture = FileName::decode(args[++i]);
            }
        } else if (!optionsEnd && arg.startsWith("--map=")) {
            options.map = true;
            options.picture = FileName::decode(arg.mid(6));
        } else if (!optionsEnd && arg == "--quit-after-paint") {
            options.quitAfterPaint = true;
        } else if (!optionsEnd && arg.startsWith('-') && arg.size() > 1) {
            // A lone "-" is a FILE. For "-xy" the message names just x.
            return failed(arg.startsWith("--")
                              ? QStringLiteral("unrecognized option '%1'")
                                    .arg(FileName::shown(FileName::decode(arg)))
                              : QStringLiteral("invalid option -- '%1'")
                                    .arg(FileName::shown(FileName::decode(arg.mid(1, 1)))));
        } else if (!options.file.isEmpty()) {
            return failed(
                QStringLiteral("one FILE at a time: '%1' and '%2'")
                    .arg(FileName::shown(options.file), FileName::shown(FileName::decode(arg))));
        } else if (arg.isEmpty()) {
            // An empty `file` means none was given yet, so an empty name cannot be stored.
            return failed(QStringLiteral("FILE is empty"));
        } else {
            options.file = FileName::decode(arg);
        }
    }
    return options;
}
