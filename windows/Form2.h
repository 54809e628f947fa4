#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace qv {

// The splash window: the creature floating on the desktop while the main window loads. Its
// load step brings up the main window; the main window's load step unloads it again.
class Form2 : public QWidget {
    Q_OBJECT
public:
    // `showForm1` shows the main window, running its load step first.
    explicit Form2(std::function<void()> showForm1, QWidget* parent = nullptr);

    // Run once by the start-up code in place of the platform's loading of the first window.
    void Form_Load();
    void Form_Click();

    // Pixels of exactly the colour key are not drawn, and the pointer goes through them too.
    void MakeWhiteTransparent();

    static constexpr int ClientSize = 211;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> showForm1_;
    QPixmap picture_;
    bool pressed_ = false;
};

}  // namespace qv
