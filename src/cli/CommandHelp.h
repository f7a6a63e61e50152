#pragma once

#include <vector>

#include <QString>

// The help of frntline and of each of its commands, written once: `frntline --help`,
// `frntline COMMAND --help` and the manual page's synopsis and command section are all made
// from these texts.
namespace CommandHelp {

// A piece of a command's description: a paragraph, wrapped to the width it is shown at, or an
// example, shown line for line as it stands.
struct Block {
    enum class Kind { Paragraph, Example };
    Kind kind;
    QString text;
};

struct Command {
    const char* name;
    const char* synopsis;  // the arguments, after "frntline NAME "
    const char* summary;   // one line for the list of commands
    std::vector<Block> description;
    const char* exitStatus;  // a paragraph
};

const std::vector<Command>& commands();
const Command* find(const QString& name);

// `frntline --help`: what the program is for and its commands, one line each.
QString usage();

// `frntline COMMAND --help`.
QString help(const Command& command);

// The manual page's SYNOPSIS and COMMANDS sections, in roff.
QString manualSections();

}  // namespace CommandHelp
