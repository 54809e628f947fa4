#include "windows/ProgressLabel.h"

namespace qv {

ProgressLabel::ProgressLabel(const QString& name, QWidget* parent)
    : FormLabel(name, QString(), parent) {
    refresh_.setSingleShot(true);
    refresh_.setInterval(RefreshIntervalMs);
    refresh_.setTimerType(Qt::CoarseTimer);
    connect(&refresh_, &QTimer::timeout, this, &ProgressLabel::Flush);
}

void ProgressLabel::SetCaption(const QString& caption) {
    caption_ = caption;
    if (!refresh_.isActive()) refresh_.start();
}

void ProgressLabel::Flush() {
    refresh_.stop();
    if (text() != caption_) FormLabel::SetCaption(caption_);
}

}  // namespace qv
