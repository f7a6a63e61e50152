#include "editor/Form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "editor/GridField.h"
#include "session/Session.h"
#include "ui/AccessibleRoles.h"
#include "ui/AppIcon.h"
#include "ui/DefaultButtonLook.h"
#include "ui/EditorActions.h"
#include "ui/ErrorBox.h"
#include "ui/FocusFrameButton.h"
#include "ui/Twips.h"
#include "ui/UnsavedWorkQuestion.h"

namespace {

const QString kHeading = QStringLiteral("      X          Y      Visible");

// A field or check box whose content is not what the table holds for the current line: an
// edit that Refresh, leaving the selector or Save stores.
const QColor kUncommittedTint(0xff, 0xf0, 0xb3);
const char* const kUncommitted = "uncommitted";
// What the tint says, for those who cannot see it.
const QString kUncommittedDescription =
    QStringLiteral("Not yet stored: Refresh, leaving the line selector or Save stores it.");

// The layout was drawn for "MS Sans Serif". Where it is missing, a face of similar widths
// stands in, else the system's sans-serif face, at the same size and weight; wider faces such
// as DejaVu Sans cut the end off the column headings.
QFont layoutFont(double points, bool bold) {
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, QRect geometry,
                 const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(font);
    return label;
}

struct Block {
    int firstRow, lastRow, labelLeft, xLeft, yLeft, paintLeft;
};
constexpr Block kBlocks[] = {
    {0, 9, 480, 840, 1560, 2640},
    {10, 19, 3360, 3720, 4440, 5520},
    {20, 28, 6120, 6480, 7200, 8280},
};

}  // namespace

Form1::Form1(Session& session, EditorActions& actions)
    : m_session(session), m_actions(actions), m_module(session.module()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Korvane v1.00   (Build 0023)"));
    setWindowIcon(appIcon());
    AccessibleRoles::mark(this, QAccessible::Window);
    resize(Twips::size(10215, 6375));

    // Widgets are created in tab order, so Qt's default focus chain is already the right one.
    buildGrid();

    addButton("cb_new", QStringLiteral("&New"), 2520);  // no handler: it does nothing
    m_open = addButton("cb_open", QStringLiteral("&Open"), 3000);
    QPushButton* save = addButton("cb_save", QStringLiteral("&Save"), 3480);
    QPushButton* refresh = addButton("cb_refresh", QStringLiteral("&Refresh"), 3960);
    QPushButton* exitButton = addButton("cb_exit", QStringLiteral("&Exit"), 4440);
    connect(m_open, &QPushButton::clicked, this, &Form1::cb_open_Click);
    connect(save, &QPushButton::clicked, this, &Form1::cb_Save_Click);
    connect(refresh, &QPushButton::clicked, this, &Form1::cb_refresh_click);
    connect(exitButton, &QPushButton::clicked, this, &Form1::cb_exit_click);

    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setGeometry(Twips::rect(1680, 360, 735, 315));
    m_combo1->setAccessibleName(QStringLiteral("Front line"));
    for (int n = 1; n <= 20; ++n) {
        m_combo1->addItem(QString::number(n));
    }
    m_combo1->setCurrentIndex(-1);
    m_combo1->installEventFilter(this);

    m_showAll = new QCheckBox(QStringLiteral("Show all lines"), this);
    m_showAll->setObjectName(QStringLiteral("Check_ShowAll"));
    m_showAll->setGeometry(Twips::rect(2760, 360, 1575, 495));
    m_showAll->setFont(layoutFont(8.25, true));
    m_showAll->setLayoutDirection(Qt::RightToLeft);  // caption left of the box

    const QFont headingFont = layoutFont(9.75, true);
    addLabel(this, QStringLiteral("Label4"), QStringLiteral("Frontline No."),
             Twips::rect(240, 480, 1455, 255), headingFont);
    addLabel(this, QStringLiteral("Label1"), kHeading, Twips::rect(840, 1080, 2415, 255),
             headingFont);
    addLabel(this, QStringLiteral("Label2"), kHeading, Twips::rect(3720, 1080, 2415, 255),
             headingFont);
    addLabel(this, QStringLiteral("Label3"), kHeading, Twips::rect(6360, 1080, 2415, 255),
             headingFont);

    new DefaultButtonLook(this, m_open);  // Enter presses Open unless a button has the focus
    m_x[0]->setFocus();

    // The grid shows the session's rows, whoever changed them (the line switch, the map, an
    // undo); a row compared with the table again whenever what it is compared with may change.
    for (int i = 0; i < kRows; ++i) {
        showRow(i);
    }
    connect(&m_session.rows(), &GridRows::rowChanged, this, &Form1::showRow);
    connect(m_showAll, &QCheckBox::toggled, this,
            [this](bool on) { m_session.rows().setShowAllLines(on); });
    // The selector shows the current line, whoever changed it (another window, an undo).
    connect(&m_session, &Session::changed, this, [this](Session::Changes what) {
        if (what & (Session::Change::Table | Session::Change::Line | Session::Change::Shown)) {
            for (int i = 0; i < kRows; ++i) {
                markUncommitted(i);
            }
        }
        if (what.testFlag(Session::Change::Line)) {
            const qint16 line = m_module.currentLine;
            m_combo1->setCurrentIndex(line >= 1 && line <= 20 ? line - 1 : -1);
        }
        // The save the user chose before leaving the work has succeeded: go on.
        if (what.testFlag(Session::Change::File) && m_afterSave && !m_session.hasUnsavedWork()) {
            QTimer::singleShot(0, this, std::exchange(m_afterSave, {}));
        }
    });
    connect(&m_session, &Session::commitRefused, this, &Form1::showRefusal);
}

Form1::~Form1() = default;

void Form1::buildGrid() {
    const QFont gridFont = layoutFont(9.75, false);
    for (const Block& block : kBlocks) {
        for (int i = block.firstRow; i <= block.lastRow; ++i) {
            const int k = i - block.firstRow;
            const int top = 1440 + 480 * k;
            const QString index = QString::number(i);
            for (auto [fields, name, left] :
                 {std::tuple{&m_x, "x", block.xLeft}, std::tuple{&m_y, "y", block.yLeft}}) {
                auto* field = new GridField(this);
                field->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name), index));
                field->setGeometry(Twips::rect(left, top, 615, 360));
                field->setFont(gridFont);
                field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                field->setAccessibleName(QStringLiteral("Row %1 %2")
                                             .arg(PointGrid::rowLabel(i))
                                             .arg(QString::fromLatin1(name).toUpper()));
                (*fields)[i] = field;
            }
            auto* box = new QCheckBox(this);
            box->setObjectName(QStringLiteral("paint(%1)").arg(index));
            box->setGeometry(Twips::rect(block.paintLeft, top, 255, 375));
            box->setAccessibleName(QStringLiteral("Row %1 visible").arg(PointGrid::rowLabel(i)));
            m_paint[i] = box;
            connect(m_x[i], &QLineEdit::textChanged, this, [this, i] { typedInto(i); });
            connect(m_y[i], &QLineEdit::textChanged, this, [this, i] { typedInto(i); });
            connect(box, &QCheckBox::toggled, this, [this, i] { typedInto(i); });
            addLabel(this, QStringLiteral("Label%1").arg(i + 5), PointGrid::rowLabel(i),
                     Twips::rect(block.labelLeft, 1560 + 480 * k, 255, 255), gridFont);
        }
    }
    m_y[0]->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

QPushButton* Form1::addButton(const char* name, const QString& caption, int top) {
    auto* button = new FocusFrameButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(Twips::rect(8760, top, 1215, 375));
    button->installEventFilter(this);
    return button;
}

GridRow Form1::row(int i) const {
    return GridRow{m_x.at(i)->text(), m_y.at(i)->text(), m_paint.at(i)->isChecked()};
}

void Form1::showRow(int i) {
    // Set without the fields' change signals: what the program sets is no typing.
    const GridRow row = m_session.grid().row(i);
    m_x.at(i)->showText(row.x);
    m_y.at(i)->showText(row.y);
    {
        const QSignalBlocker quiet(m_paint.at(i));
        m_paint.at(i)->setChecked(row.visible);
    }
    markUncommitted(i);
}

void Form1::typedInto(int i) {
    m_session.rows().type(i, row(i));
    markUncommitted(i);
    m_session.typed(i);
}

void Form1::markUncommitted(int i) {
    const GridRow stored = m_module.shownRow(m_module.currentLine, i);
    const GridRow shown = m_session.grid().row(i);
    tint(m_x.at(i), shown.x != stored.x);
    tint(m_y.at(i), shown.y != stored.y);
    tint(m_paint.at(i), shown.visible != stored.visible);
}

void Form1::tint(QWidget* field, bool uncommitted) {
    if (field->property(kUncommitted).toBool() == uncommitted) {
        return;
    }
    field->setProperty(kUncommitted, uncommitted);
    field->setAccessibleDescription(uncommitted ? kUncommittedDescription : QString());
    if (uncommitted) {
        QPalette tinted = field->palette();
        tinted.setColor(QPalette::Base, kUncommittedTint);
        field->setPalette(tinted);
    } else {
        field->setPalette(QPalette());  // back to the window's own
    }
}

void Form1::ShowLine(qint16 n) {
    m_module.ShowLine(n, m_session.rows());
}

void Form1::chooseLine(int n) {
    m_combo1->setCurrentIndex(n - 1);
    SwitchLine();
}

void Form1::showLoadedFile() {
    m_combo1->setCurrentIndex(m_combo1->findText(QStringLiteral("1")));
    activateWindow();
    m_combo1->setFocus(Qt::OtherFocusReason);
}

bool Form1::showAllLines() const {
    return m_showAll->isChecked();
}

void Form1::SwitchLine() {
    m_session.switchLine(m_combo1->currentText());
}

void Form1::showRefusal(const CommitError& error) {
    // Nothing was stored and the grid still shows the current line: put the selector back on
    // it so that what is on screen agrees, and take the user to the row to correct.
    m_combo1->setCurrentIndex(m_module.currentLine >= 1 ? m_module.currentLine - 1 : -1);
    GridField* bad = error.field == CommitError::Field::X ? m_x.at(error.row) : m_y.at(error.row);
    ErrorBox::show(this, error.message(), QMessageBox::NoIcon);
    activateWindow();
    bad->setFocus(Qt::OtherFocusReason);
    bad->selectAll();
}

bool Form1::mayLoseWork(std::function<void()> then) {
    if (!m_session.hasUnsavedWork()) {
        return true;
    }
    switch (UnsavedWorkQuestion::ask(this, {.file = m_session.lastFile(),
                                            .fileWritten = !m_session.lastFileIsNew(),
                                            .tableChanged = m_session.tableUnsaved(),
                                            .mapChanged = m_session.mapUnsaved(),
                                            .rowsTyped = m_session.gridHasUnstoredRows()})) {
        case UnsavedWorkQuestion::Answer::Save:
            // As Ctrl+S: straight over the file being worked on, and what waits goes on once it
            // is written.
            if (!m_session.lastFile().isEmpty()) {
                if (m_actions.saveWork(*this)) {
                    QTimer::singleShot(0, this, std::move(then));
                }
                return false;
            }
            // No file yet: the save dialog, and what waits goes on once it has saved. A save
            // dialog closed without a save leaves the work, and nothing waits for it.
            m_afterSave = std::move(then);
            connect(&m_actions.showSaveDialog(), &QObject::destroyed, this,
                    [this] { m_afterSave = {}; });
            return false;
        case UnsavedWorkQuestion::Answer::Discard:
            return true;
        case UnsavedWorkQuestion::Answer::Cancel:
            break;
    }
    return false;
}

void Form1::openTheFile() {
    m_actions.showPreviewAndOpenDialog();
}

void Form1::cb_open_Click() {
    if (mayLoseWork([this] { openTheFile(); })) {
        openTheFile();
    }
}

void Form1::cb_Save_Click() {
    m_actions.showSaveDialog();
}

void Form1::cb_exit_click() {
    if (m_exiting) {
        return;
    }
    if (mayLoseWork([this] { exitNow(); })) {
        exitNow();
    }
}

void Form1::exitNow() {
    m_exiting = true;
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

void Form1::cb_refresh_click() {
    SwitchLine();
}

void Form1::combo1_LostFocus() {
    SwitchLine();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Shortcut && qobject_cast<QPushButton*>(watched)) {
        // An accelerator takes the focus to its button before pressing it, so that leaving
        // the selector this way switches the line first. Qt alone would only click.
        static_cast<QWidget*>(watched)->setFocus(Qt::ShortcutFocusReason);
    }
    if (watched == m_combo1 && event->type() == QEvent::FocusOut) {
        // Only a move of the focus to another control of this window counts: not the
        // selector's own drop-down, and not another window being activated.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next &&
            next != m_combo1 && next->window() == this) {
            combo1_LostFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused button, otherwise Open; children leave it to the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            m_open->click();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing the editor through its frame ends the program, as Exit does, asking first as
    // Exit does; the window stays until then.
    if (!m_exiting && !mayLoseWork([this] { exitNow(); })) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_exiting) {
        exitNow();
    }
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Mark the focused control from the start, not only after the first Tab: showing a window
    // clears this, and the style draws focus frames only with it.
    setAttribute(Qt::WA_KeyboardFocusChange);
}
