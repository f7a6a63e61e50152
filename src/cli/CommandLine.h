#pragma once

#include <optional>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include "cli/CommandHelp.h"

// The options and operands of one command, parsed by QCommandLineParser: `--` ends the options,
// `--option=value` and `--option value` both work, and '-' is an operand. The help and the
// errors go through frntline's checked output, not through the parser, which would exit.
class CommandLine {
  public:
    CommandLine(const CommandHelp::Command& command, const QStringList& args,
                const QList<QCommandLineOption>& options = {});

    // The status to end the command with at once: 0 after its help, 2 after a usage error.
    std::optional<int> stop() const { return m_stop; }

    // Ends the command with a usage error that `why` names.
    int usageError(const QString& why) const;

    bool isSet(const QCommandLineOption& option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return m_parser.value(option); }
    QStringList operands() const { return m_parser.positionalArguments(); }

  private:
    const CommandHelp::Command& m_command;
    QCommandLineParser m_parser;
    std::optional<int> m_stop;
};
