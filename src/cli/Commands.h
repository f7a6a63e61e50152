#pragma once

#include <QStringList>

// frntline's commands, each given its arguments after the command's name; each returns the
// program's exit status. They are listed with their help in CommandHelp and run from main().
namespace Commands {

int dump(const QStringList& args);
int check(const QStringList& args);
int diff(const QStringList& args);
int apply(const QStringList& args);
int merge(const QStringList& args);
int textconv(const QStringList& args);
int build(const QStringList& args);
int render(int argc, char** argv, const QStringList& args);  // starts Qt Gui for the drawing
int trace(int argc, char** argv, const QStringList& args);   // and for the picture

}  // namespace Commands
