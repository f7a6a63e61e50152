#include "cli/CommandLine.h"

#include "cli/CliIo.h"

CommandLine::CommandLine(const CommandHelp::Command& command, const QStringList& args,
                         const QList<QCommandLineOption>& options)
    : m_command(command) {
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    m_parser.addOption(help);
    m_parser.addOptions(options);
    if (!m_parser.parse(QStringList(QStringLiteral("frntline")) + args)) {
        m_stop = usageError(m_parser.errorText());
    } else if (m_parser.isSet(help)) {
        CliIo::outText(CommandHelp::help(m_command));
        m_stop = CliIo::finish(0);
    }
}

int CommandLine::usageError(const QString& why) const {
    return CliIo::usageError(why, QLatin1String(m_command.name));
}
