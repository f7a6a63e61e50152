#pragma once

#include <QLabel>

// A one-line label that cuts a text too long for it after its last whole word that fits, with
// an ellipsis, instead of clipping it,
// the whole text in its tooltip and for screen readers, after what the label means. Its text is
// plain, never markup, and it paints its own background, so that a text changing at every
// mouse move repaints the label alone.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    // What the text means, for the tooltip and screen readers.
    void setDescription(const QString& description);
    QString fullText() const { return m_text; }
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool surelyFits() const;
    QString cut() const;
    void elide();

    QString m_text;
    QString m_description;
};
