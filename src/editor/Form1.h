#pragma once

#include <array>
#include <functional>

#include <QWidget>

#include "frontline/Module1.h"
#include "frontline/PointGrid.h"

class EditorActions;
class Session;

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class GridField;

// The editor window: the line selector, the 29-row point grid, "Show all lines" and the five
// command buttons. Its grid shows the session's rows (GridRows), which the line switch reads and
// writes; what the user types goes into those rows, and whatever changes them shows here.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    // `actions`: what Open, Save and the question before work is lost ask of the program.
    Form1(Session& session, EditorActions& actions);
    ~Form1() override;

    static constexpr int kRows = PointGrid::kRows;

    // Row i as its fields show it.
    GridRow row(int i) const;

    // Fills the grid from table line n and redraws the preview.
    void ShowLine(qint16 n);

    // The end of a load: the selector shows "1" and has the focus.
    void showLoadedFile();

    // Line n chosen in the selector and the selector left: the same line switch.
    void chooseLine(int n);

    bool showAllLines() const;

    // Event handlers.
    void cb_open_Click();
    void cb_Save_Click();
    void cb_exit_click();
    void cb_refresh_click();
    void combo1_LostFocus();

    // Whether the work may go now: nothing unsaved, or the user discards it. When the user
    // chooses to save, the work is saved as Ctrl+S saves it (over the file being worked on, or
    // through the save dialog when there is none yet) and `then` runs once the save succeeded.
    bool mayLoseWork(std::function<void()> then);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void SwitchLine();
    // A commit refused a row: the selector back on the current line, the message, and the
    // user taken to the field to correct.
    void showRefusal(const CommitError& error);
    void openTheFile();
    void exitNow();
    // The session's row i in its fields, as the program set it.
    void showRow(int i);
    // The user changed row i's fields: into the session's rows.
    void typedInto(int i);
    // Tints the fields of row i that differ from what the table holds for the current line.
    void markUncommitted(int i);
    static void tint(QWidget* field, bool uncommitted);
    void buildGrid();
    QPushButton* addButton(const char* name, const QString& caption, int top);

    Session& m_session;
    EditorActions& m_actions;
    Module1& m_module;
    std::array<GridField*, kRows> m_x{};
    std::array<GridField*, kRows> m_y{};
    std::array<QCheckBox*, kRows> m_paint{};
    QComboBox* m_combo1 = nullptr;
    QCheckBox* m_showAll = nullptr;
    QPushButton* m_open = nullptr;
    bool m_exiting = false;
    std::function<void()> m_afterSave;  // what waits for the save the user chose
};
