/*
 * Qt asks the factory here for an accessibility interface when it needs one for an object. A combo
 * box gets a wrapper around Qt's own interface, a window that carries a role from mark() gets that
 * role, and nullptr leaves the object to Qt's usual choice. Qt caches the interface it receives,
 * so a window has to be marked before it is first queried.
 */
#include "ui/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>

namespace AccessibleRoles {

namespace {

const char* const kRole = "korvaneAccessibleRole";

// Qt names a drop-down list by its current text on this platform, so that the selector is
// heard as "3", not as what it is. This keeps all of Qt's own interface (its list, its
// actions, its value) and gives it the name that the program set.
class NamedComboBox : public QAccessibleInterface {
  public:
    explicit NamedComboBox(QAccessibleInterface* qts) : m_qts(qts) {}

    bool isValid() const override { return m_qts->isValid(); }
    QObject* object() const override { return m_qts->object(); }
    QWindow* window() const override { return m_qts->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        return m_qts->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return m_qts->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return m_qts->childAt(x, y); }
    QAccessibleInterface* parent() const override { return m_qts->parent(); }
    QAccessibleInterface* child(int index) const override { return m_qts->child(index); }
    int childCount() const override { return m_qts->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return m_qts->indexOfChild(child);
    }
    // Only the name is replaced, and only when one was set. A box named "Front line" that shows 3
    // still reports "3" as its value, because that request goes on to Qt's interface.
    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QComboBox*>(m_qts->object());
        if (t == QAccessible::Name && box && !box->accessibleName().isEmpty()) {
            return box->accessibleName();
        }
        return m_qts->text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override { m_qts->setText(t, text); }
    QRect rect() const override { return m_qts->rect(); }
    QAccessible::Role role() const override { return m_qts->role(); }
    QAccessible::State state() const override { return m_qts->state(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return m_qts->interface_cast(type);
    }

  private:
    QAccessibleInterface* m_qts;  // Qt's cache owns it, as it owns this
};

// True while factory() asks for Qt's own interface. That query runs the installed factories again,
// so without the flag a combo box would make factory() call itself without end.
bool g_askingQt = false;

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || g_askingQt) {
        return nullptr;
    }
    if (qobject_cast<QComboBox*>(widget)) {
        g_askingQt = true;
        QAccessibleInterface* qts = QAccessible::queryAccessibleInterface(object);
        g_askingQt = false;
        return qts ? new NamedComboBox(qts) : nullptr;
    }
    // An unmarked widget has no such property, so the variant is invalid and Qt decides. A marked
    // widget placed inside another is no window and is left to Qt as well.
    const QVariant role = widget->property(kRole);
    return widget->isWindow() && role.isValid()
               ? new QAccessibleWidget(widget, QAccessible::Role(role.toInt()))
               : nullptr;
}

}  // namespace

void mark(QWidget* window, QAccessible::Role role) {
    window->setProperty(kRole, int(role));
}

void install() {
    // The initialiser of a static runs once, however often install() is called.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace AccessibleRoles
