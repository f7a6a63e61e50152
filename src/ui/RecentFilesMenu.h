#pragma once

#include <functional>

#include <QStringList>

class QMenu;

// The recent files as entries of a menu, newest first, numbered for the keyboard (&1 to 1&0):
// each the file's name and its folder. Without any, one entry says so, greyed.
namespace RecentFilesMenu {

void fill(QMenu& menu, const QStringList& files, const std::function<void(const QString&)>& open);

}  // namespace RecentFilesMenu
