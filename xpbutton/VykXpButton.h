#pragma once

#include <QString>
#include <cstdint>

#include "xpbutton/ButtonEvents.h"
#include "xpbutton/ButtonHost.h"
#include "xpbutton/DrawingSurface.h"
#include "xpbutton/PropertyBag.h"
#include "xpbutton/Region.h"

namespace qv {

// Booleans of the button's state are 16-bit integers with True = -1, as the host and the persisted
// set see them.
constexpr std::int16_t VbTrue = -1;
constexpr std::int16_t VbFalse = 0;

// A push button that paints itself in the look of the XP theme. The host forwards its window's
// notifications to the UserControl_* and HoverTimer_Timer handlers; the control keeps its state
// in the fields below, repaints through Redraw and raises its events through the host.
//
// The implementation is spread over a few files by concern: properties and persistence
// (VykXpButton.cpp), interaction (VykXpButtonInteraction.cpp), shape and dispatch with the faces
// (VykXpButtonPainting.cpp), marks and caption (VykXpButtonMarks.cpp).
class VykXpButton {
public:
    // The host is the control's window; the surface is the persistent image it paints into.
    VykXpButton(ButtonHost& host, DrawingSurface& surface);
    VykXpButton(const VykXpButton&) = delete;
    VykXpButton& operator=(const VykXpButton&) = delete;

    // The control's type as its hosts know it, and the name it reports about itself.
    static constexpr char TypeName[] = "Quorvalinth.VykXpButton";

    // The drawing surface of the control's window: its persistent image, font and colours.
    DrawingSurface& UserControl() { return userControl_; }
    const DrawingSurface& UserControl() const { return userControl_; }

    // Public properties.
    std::int16_t Enabled() const { return EnabledFlag; }
    void SetEnabled(std::int16_t newValue);
    FontObject Font() const { return userControl_.Font(); }
    void SetFont(const FontObject& newValue);
    QString Caption() const { return CaptionText; }
    void SetCaption(const QString& newValue);
    OleColor ForeColor() const { return userControl_.ForeColor(); }
    void SetForeColor(OleColor newValue);
    OleColor ForeHover() const { return ForeHoverColor; }
    void SetForeHover(OleColor newValue);

    // The persisted property set.
    void UserControl_InitProperties();
    void UserControl_ReadProperties(const PropertyBag& propBag);
    void UserControl_WriteProperties(PropertyBag& propBag) const;
    // The access-key list derived from the caption (lower case; empty when there is none).
    static QString AccessKeysOf(const QString& caption);
    void ParseAccessKey();

    // Host notifications.
    void UserControl_Resize();
    void UserControl_Show();
    void UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void UserControl_Click();
    void UserControl_DblClick();
    void UserControl_KeyDown(std::int16_t KeyCode, std::int16_t Shift);
    void UserControl_KeyPress(std::int16_t KeyAscii);
    void UserControl_KeyUp(std::int16_t KeyCode, std::int16_t Shift);
    void UserControl_AccessKeyPress(std::int16_t KeyAscii);
    void UserControl_GotFocus();
    void UserControl_LostFocus();
    void HoverTimer_Timer();

    std::int16_t IsMouseOver() const;

    // Painting: the one entry point and the routines it runs, one per element of the look.
    void Redraw(std::int16_t ShowPressed);
    void DrawFrame();
    void DrawNormalFace();
    void DrawPressedFace();
    void DrawDisabledLook();
    void DrawHoverMark();
    void DrawFocusMark();
    void DrawCaption();
    // Where the caption goes: full width, centred vertically on a text of textHeight pixels.
    static Rect CaptionRect(int scaleWidth, int scaleHeight, int textHeight);
    void ApplyShape();

    // Instance fields. They are public so that the host and the tests can
    // read the state by the names the behaviour is described with.
    Rect ClientRect;
    std::int32_t RegionWidth = 0;
    std::int32_t RegionHeight = 0;
    Region RegionHandle;
    Region CornerRegion;
    std::int16_t Hovering = VbFalse;
    std::int16_t MoveLatch = 0;
    std::int16_t HasFocus = VbFalse;
    std::int16_t LastButton = 0;
    std::int16_t LastKeyCode = 0;
    std::int32_t DrawLeft = 0;
    std::int32_t DrawTop = 0;
    std::int32_t DrawRight = 0;
    std::int32_t DrawBottom = 0;
    std::int16_t EnabledFlag = VbFalse;
    QString CaptionText;
    OleColor ForeHoverColor = 0;

private:
    void RaiseEvent(ButtonEvent event);
    void RaiseEvent(ButtonEvent event, EventArgs& args);
    // The steps shared by the click notification, the access key and the key-up of Enter/Space.
    void RunClickSteps();
    // The face routines all start by preparing and clearing the image.
    void PreparePersistentImage();
    // A one-pixel line, drawn with a pen made for it alone.
    void DrawLine(int x1, int y1, int x2, int y2, OleColor colour, int penWidth = 1);
    // Side borders in a running gradient: at each row from firstRow to lastRow, one pen of the
    // colour strokes column `left` and then column `right` for that row alone; after each row the
    // colour takes one step while its blue part is at least stopBlue. Gives the colour the last
    // step left, which the marks' bottom lines take.
    OleColor DrawSideGradient(int left, int right, int firstRow, int lastRow, int penWidth,
                              const int (&start)[3], const int (&step)[3], int stopBlue);

    ButtonHost& host_;
    DrawingSurface& userControl_;
};

}  // namespace qv
