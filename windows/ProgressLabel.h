#pragma once

#include <QString>
#include <QTimer>

#include "windows/FormLabel.h"

namespace qv {

// A progress label that a scan sets at every position, tens of thousands of times a second.
// Setting the caption only stores the text; a coalescing timer shows the latest text a few dozen
// times a second, so painting and relayout never set the pace of a scan.
class ProgressLabel : public FormLabel {
    Q_OBJECT
public:
    ProgressLabel(const QString& name, QWidget* parent);

    void SetCaption(const QString& caption);
    // The text last set, whether or not it is on the screen yet.
    const QString& Caption() const { return caption_; }
    // Shows the stored text now.
    void Flush();

    static constexpr int RefreshIntervalMs = 40;

private:
    QString caption_;
    QTimer refresh_;
};

}  // namespace qv
