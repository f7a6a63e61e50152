#pragma once

#include <array>

#include <QWidget>

#include "frontline/Module1.h"
#include "frontline/PointGrid.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class GridField;

// The editor window: the line selector, the 29-row point grid, "Show all lines" and the five
// command buttons. The grid is the PointGrid that the line switch reads and writes.
class Form1 : public QWidget, public PointGrid {
    Q_OBJECT
  public:
    explicit Form1(Module1& module);

    GridRow row(int i) const override;
    void setRow(int i, const GridRow& row) override;
    void editRow(int i, const GridRow& row) override;

    // Fills the grid from table line n and redraws the preview.
    void ShowLine(qint16 n);

    // The end of a load: the selector shows "1" and has the focus, and line 1 is current and
    // shown, whatever the grid held.
    void showLoadedFile();

    // Line n chosen in the selector and the selector left: the same line switch.
    void chooseLine(int n);

    // The selector and the grid showing the current line again after the table was put back
    // (an undo): no commit.
    void showCurrentLine();

    bool showAllLines() const override;

    // Event handlers.
    void cb_open_Click();
    void cb_Save_Click();
    void cb_exit_click();
    void cb_refresh_click();
    void combo1_LostFocus();

  signals:
    // The user changed a row of the grid (the program's own filling of it is no edit).
    void rowsEdited();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void SwitchLine();
    // Tints the fields of row i that differ from what the table holds for the current line.
    void markUncommitted(int i);
    static void tint(QWidget* field, bool uncommitted);
    void buildGrid();
    QPushButton* addButton(const char* name, const QString& caption, int top);

    Module1& m_module;
    std::array<GridField*, kRows> m_x{};
    std::array<GridField*, kRows> m_y{};
    std::array<QCheckBox*, kRows> m_paint{};
    QComboBox* m_combo1 = nullptr;
    QCheckBox* m_showAll = nullptr;
    QPushButton* m_open = nullptr;
    bool m_switching = false;  // a failed switch's message box must not start another
    bool m_exiting = false;
    bool m_settingRow = false;  // setRow clears the row's tint itself
};
