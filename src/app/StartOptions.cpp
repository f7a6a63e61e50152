/*
 * Walks the arguments once from left to right, filling a StartOptions and returning at the first
 * error. Options that take names move the index past them, and what no option claims goes to
 * takeFile, which keeps FILE to one. Which options may stand together is judged after the loop, so
 * their order does not matter.
 */
#include "app/StartOptions.h"

#include "frontline/FileName.h"

Result<StartOptions> StartOptions::parse(
    const std::vector<QByteArray>& args,
    const std::function<bool(const QString&)>& isFrontLineName) {
    StartOptions options;
    // FILE, once.
    const auto takeFile = [&options](const QByteArray& arg) -> Result<void> {
        // An empty FILE is refused below, so a name already here means that one was taken.
        if (!options.file.isEmpty()) {
            return failed(
                QStringLiteral("one FILE at a time: '%1' and '%2'")
                    .arg(FileName::shown(options.file), FileName::shown(FileName::decode(arg))));
        }
        if (arg.isEmpty()) {
            return failed(QStringLiteral("FILE is empty"));
        }
        options.file = FileName::decode(arg);
        return {};
    };
    // A name after --map is PICTURE unless it is a front-line file's.
    const auto isPicture = [&isFrontLineName](const QByteArray& arg) {
        // With no isFrontLineName given, every name counts as PICTURE.
        return !isFrontLineName || !isFrontLineName(FileName::decode(arg));
    };
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        Result<void> taken;
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == "--map") {
            options.map = true;
            // A front-line name is not consumed here: for "--map a.dat" the index stays on --map,
            // and the next turn takes a.dat as FILE. A name starting with '-' is left to be read
            // as an option.
            if (i + 1 < args.size() && !args[i + 1].startsWith('-') && isPicture(args[i + 1])) {
                options.picture = FileName::decode(args[++i]);
            }
        } else if (!optionsEnd && arg.startsWith("--map=")) {
            options.map = true;
            // Skips the six characters of "--map=". This form can name a picture that starts with
            // '-'.
            const QByteArray name = arg.mid(6);
            if (isPicture(name)) {
                options.picture = FileName::decode(name);
            } else {
                taken = takeFile(name);
            }
        } else if (!optionsEnd && arg == "--merge") {
            // The index is below the size, so the unsigned subtraction cannot wrap.
            if (args.size() - i - 1 < 3) {
                return failed(QStringLiteral("--merge takes BASE, OURS and THEIRS"));
            }
            for (int k = 0; k < 3; ++k) {
                options.merge << FileName::decode(args[++i]);
            }
        } else if (!optionsEnd && (arg == "-o" || arg == "--output")) {
            if (i + 1 >= args.size()) {
                return failed(QStringLiteral("option '%1' requires an argument")
                                  .arg(QString::fromLatin1(arg)));
            }
            options.output = FileName::decode(args[++i]);
        } else if (!optionsEnd && arg == "--quit-after-paint") {
            options.quitAfterPaint = true;
        } else if (!optionsEnd && arg.startsWith('-') && arg.size() > 1) {
            // A lone "-" is not an option and falls through to FILE. A short option is reported by
            // its first letter: "-xyz" gives 'x'.
            return failed(arg.startsWith("--")
                              ? QStringLiteral("unrecognized option '%1'")
                                    .arg(FileName::shown(FileName::decode(arg)))
                              : QStringLiteral("invalid option -- '%1'")
                                    .arg(FileName::shown(FileName::decode(arg.mid(1, 1)))));
        } else {
            taken = takeFile(arg);
        }
        if (!taken) {
            return failed(taken.error());
        }
    }
    if (!options.output.isEmpty() && options.merge.isEmpty()) {
        return failed(QStringLiteral("-o names where --merge saves; it is for --merge only"));
    }
    if (!options.merge.isEmpty() && (!options.file.isEmpty() || options.map)) {
        return failed(
            QStringLiteral("--merge opens its own three versions: no FILE or --map "
                           "beside it"));
    }
    return options;
}
