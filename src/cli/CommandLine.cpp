#include "cli/CommandLine.h"

#include "cli/CliIo.h"

namespace {

// The parser's refusal in the words of GNU's getopt, which users of command-line tools know:
// "unrecognized option '--jsn'", "option '--line' requires an argument".
QString gnuWords(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        return name.size() == 1 ? QStringLiteral("invalid option -- '%1'").arg(name)
                                : QStringLiteral("unrecognized option '--%1'").arg(name);
    }
    // Qt's only other refusal names the option between quotes: "Missing value after '--line'."
    QString text = parser.errorText();
    const qsizetype open = text.indexOf(u'\'');
    const qsizetype close = text.indexOf(u'\'', open + 1);
    if (open >= 0 && close > open) {
        const QString option = text.mid(open + 1, close - open - 1);
        return option.startsWith(QStringLiteral("--"))
                   ? QStringLiteral("option '%1' requires an argument").arg(option)
                   : QStringLiteral("option requires an argument -- '%1'").arg(option.mid(1));
    }
    return text;
}

}  // namespace

CommandLine::CommandLine(const CommandHelp::Command& command, const QStringList& args,
                         const QList<QCommandLineOption>& options)
    : m_command(command) {
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    m_parser.addOption(help);
    m_parser.addOptions(options);
    if (!m_parser.parse(QStringList(QStringLiteral("frntline")) + args)) {
        m_stop = usageError(gnuWords(m_parser));
    } else if (m_parser.isSet(help)) {
        CliIo::outText(CommandHelp::help(m_command));
        m_stop = CliIo::finish(0);
    }
}

int CommandLine::usageError(const QString& why) const {
    return CliIo::usageError(why, QLatin1String(m_command.name));
}
