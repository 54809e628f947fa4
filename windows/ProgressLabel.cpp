#include "windows/ProgressLabel.h"

namespace qv {

ProgressLabel::ProgressLabel(const QString& name, CaptionOf captionOf, QWidget* parent)
    : FormLabel(name, QString(), parent), captionOf_(captionOf) {
    refresh_.setSingleShot(true);
    refresh_.setInterval(RefreshIntervalMs);
    refresh_.setTimerType(Qt::CoarseTimer);
    connect(&refresh_, &QTimer::timeout, this, &ProgressLabel::Flush);
}

void ProgressLabel::SetCount(std::int64_t count) {
    count_ = count;
    counted_ = true;
    if (!refresh_.isActive()) refresh_.start();
}

QString ProgressLabel::Caption() const {
    return counted_ ? captionOf_(count_) : QString();
}

void ProgressLabel::Flush() {
    refresh_.stop();
    if (!counted_) return;
    const QString caption = Caption();
    if (text() != caption) FormLabel::SetCaption(caption);
}

}  // namespace qv
