#include "xpbutton/VykXpButton.h"

namespace qv {
namespace {

const QString KeyEnabled = QStringLiteral("Enabled");
const QString KeyFont = QStringLiteral("Font");
const QString KeyCaption = QStringLiteral("Caption");
const QString KeyForeColor = QStringLiteral("ForeColor");
const QString KeyForeHover = QStringLiteral("ForeHover");

// Stored values are converted to their key's type without further checks. A value that cannot be
// converted at all keeps the key's default: the control has no other way to report it.
std::int16_t ToBoolean(const QVariant& value, std::int16_t fallback) {
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? VbTrue : VbFalse;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (ok) return number != 0 ? VbTrue : VbFalse;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return VbTrue;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return VbFalse;
    return fallback;
}

OleColor ToColor(const QVariant& value, OleColor fallback) {
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Colours are stored as 32-bit values; a negative 32-bit integer is a system colour.
    return ok ? static_cast<OleColor>(static_cast<std::uint32_t>(number)) : fallback;
}

FontObject ToFont(const QVariant& value, const FontObject& fallback) {
    return value.metaType() == QMetaType::fromType<FontObject>() ? value.value<FontObject>()
                                                                 : fallback;
}

QString ToText(const QVariant& value, const QString& fallback) {
    return value.canConvert<QString>() ? value.toString() : fallback;
}

QVariant ColorValue(OleColor colour) {
    return QVariant::fromValue<quint32>(colour);
}

}  // namespace

VykXpButton::VykXpButton(ButtonHost& host, DrawingSurface& surface)
    : host_(host), userControl_(surface) {}

void VykXpButton::SetEnabled(std::int16_t newValue) {
    // Enabled is a boolean: whatever non-zero value comes in is stored as True. Kept as given, a
    // value such as 1 would enable the window while the mouse-down handler, which asks for exactly
    // True, refused every press.
    EnabledFlag = newValue != 0 ? VbTrue : VbFalse;
    host_.PropertyChanged(KeyEnabled);
    host_.SetEnabledState(EnabledFlag != VbFalse);
    Redraw(0);
}

void VykXpButton::SetFont(const FontObject& newValue) {
    userControl_.SetFont(newValue);
    Redraw(0);
    host_.PropertyChanged(KeyFont);
}

void VykXpButton::SetCaption(const QString& newValue) {
    CaptionText = newValue;
    Redraw(0);
    ParseAccessKey();
    host_.PropertyChanged(KeyCaption);
}

void VykXpButton::SetForeColor(OleColor newValue) {
    userControl_.SetForeColor(newValue);
    Redraw(0);
    host_.PropertyChanged(KeyForeColor);
}

void VykXpButton::SetForeHover(OleColor newValue) {
    // No repaint: the new colour shows at the next repaint that happens while hovering.
    ForeHoverColor = newValue;
    host_.PropertyChanged(KeyForeHover);
}

void VykXpButton::UserControl_InitProperties() {
    userControl_.SetFont(host_.AmbientFont());
    CaptionText = host_.ExtenderName();
    EnabledFlag = VbTrue;
}

void VykXpButton::UserControl_ReadProperties(const PropertyBag& propBag) {
    EnabledFlag = ToBoolean(propBag.ReadProperty(KeyEnabled, VbTrue), VbTrue);
    const FontObject ambientFont = host_.AmbientFont();
    userControl_.SetFont(
        ToFont(propBag.ReadProperty(KeyFont, QVariant::fromValue(ambientFont)), ambientFont));
    const QString name = host_.ExtenderName();
    CaptionText = ToText(propBag.ReadProperty(KeyCaption, name), name);
    const OleColor ambientColour = host_.AmbientForeColor();
    userControl_.SetForeColor(
        ToColor(propBag.ReadProperty(KeyForeColor, ColorValue(ambientColour)), ambientColour));
    // Read after ForeColor on purpose: a set without ForeHover hovers in the loaded ForeColor.
    const OleColor loadedFore = userControl_.ForeColor();
    ForeHoverColor =
        ToColor(propBag.ReadProperty(KeyForeHover, ColorValue(loadedFore)), loadedFore);
    host_.SetEnabledState(EnabledFlag != 0);
    ParseAccessKey();
}

void VykXpButton::UserControl_WriteProperties(PropertyBag& propBag) const {
    propBag.WriteProperty(KeyEnabled, static_cast<int>(EnabledFlag), static_cast<int>(VbTrue));
    propBag.WriteProperty(KeyFont, QVariant::fromValue(userControl_.Font()),
                          QVariant::fromValue(host_.AmbientFont()));
    propBag.WriteProperty(KeyCaption, CaptionText, host_.ExtenderName());
    // ForeColor is always stored, so that a changed ambient colour never recolours a saved button.
    propBag.Write(KeyForeColor, ColorValue(userControl_.ForeColor()));
    // Saved against the ambient colour but loaded against ForeColor: an unsaved hover colour comes
    // back as the loaded ForeColor.
    propBag.WriteProperty(KeyForeHover, ColorValue(ForeHoverColor),
                          ColorValue(host_.AmbientForeColor()));
}

QString VykXpButton::AccessKeysOf(const QString& caption) {
    // Positions below count from 0; the rule only looks at the first two ampersand runs.
    const qsizetype length = caption.size();
    if (length <= 1) return QString();
    const qsizetype a = caption.indexOf(u'&');
    if (a < 0 || a == length - 1) return QString();
    if (caption[a + 1] != u'&') return caption.mid(a + 1, 1).toLower();
    const qsizetype b = caption.indexOf(u'&', a + 2);
    if (b < 0) return QString();
    if (b == length - 1 || caption[b + 1] == u'&') return QString();
    return caption.mid(b + 1, 1).toLower();
}

void VykXpButton::ParseAccessKey() {
    host_.SetAccessKeys(QString());
    const QString keys = AccessKeysOf(CaptionText);
    if (!keys.isEmpty()) host_.SetAccessKeys(keys);
}

void VykXpButton::RaiseEvent(ButtonEvent event) {
    EventArgs none;
    host_.RaiseEvent(event, none);
}

void VykXpButton::RaiseEvent(ButtonEvent event, EventArgs& args) {
    host_.RaiseEvent(event, args);
}

}  // namespace qv
