#pragma once

#include <QImage>
#include <QWidget>

// The preview window. Everything drawn goes into an image that lives as long as the window;
// the window paints itself from it, so drawings survive being covered, minimised or drawn
// while hidden. The image only ever grows: a resize never loses a drawing.
class Form2 : public QWidget {
    Q_OBJECT
  public:
    Form2();

    // In pixels of the client area; solid one-pixel lines, no antialiasing.
    void drawLine(QPoint from, QPoint to, QColor colour);
    void fillBox(QPoint corner1, QPoint corner2, QColor colour);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void growImageTo(QSize size);

    QImage m_image;
};
