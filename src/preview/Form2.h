#pragma once

#include <vector>

#include <QImage>
#include <QWidget>

// The preview window. Everything drawn goes into an image that lives as long as the window;
// the window paints itself from it, so drawings survive being covered, minimised or drawn
// while hidden. The image only ever grows: a resize never loses a drawing. It is made at the
// screen's pixel ratio, and made again, from what was drawn, on a screen of another ratio.
class Form2 : public QWidget {
    Q_OBJECT
  public:
    Form2();

    // In pixels of the client area; solid lines one pixel wide (one device pixel a unit of
    // the ratio, rounded), no antialiasing.
    void drawLine(QPoint from, QPoint to, QColor colour);
    void fillBox(QPoint corner1, QPoint corner2, QColor colour);

    // What the last whole drawing of a line showed, in words the drawing chooses: a drawing of
    // the same needs no strokes.
    QString shown() const { return m_shown; }
    void setShown(const QString& shown) { m_shown = shown; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // What was drawn, to draw it again at another ratio: a line (from, to) or a box.
    struct Stroke {
        bool box;
        QPoint a, b;
        QColor colour;
        bool operator==(const Stroke&) const = default;
    };

    void growImageTo(QSize size);
    void followRatio();
    void paint(const Stroke& stroke);
    void remember(const Stroke& stroke);

    QString m_shown;
    QImage m_image;
    qreal m_ratio = 1;
    std::vector<Stroke> m_strokes;  // those that still show, in order
    bool m_followsScreen = false;
};
