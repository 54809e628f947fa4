#pragma once

#include <QString>
#include <QTimer>
#include <cstdint>

#include "windows/FormLabel.h"

namespace qv {

// A progress label that a scan sets at every position, tens of thousands of times a second.
// Setting it only stores the count; a coalescing timer writes the caption of the latest count and
// shows it a few dozen times a second, so neither the text nor painting and relayout set the pace
// of a scan.
class ProgressLabel : public FormLabel {
    Q_OBJECT
public:
    // The caption of a count, e.g. "37 IP-adresses scanned".
    using CaptionOf = QString (*)(std::int64_t count);

    ProgressLabel(const QString& name, CaptionOf captionOf, QWidget* parent);

    void SetCount(std::int64_t count);
    // The caption of the count last set, whether or not it is on the screen yet; empty before the
    // first count.
    QString Caption() const;
    // Shows the caption of the count last set now.
    void Flush();

    static constexpr int RefreshIntervalMs = 40;

private:
    CaptionOf captionOf_;
    bool counted_ = false;
    std::int64_t count_ = 0;
    QTimer refresh_;
};

}  // namespace qv
