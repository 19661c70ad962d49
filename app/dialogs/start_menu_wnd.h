// CStartMenuWnd: the start menu's panel, a picture of thirteen image
// buttons.  The design's normal picture ("<name>0.bmp") is the panel with
// every button up; the highlighted one ("<name>3.bmp") has every button lit.
// A button is drawn by copying its rectangle from one or the other.  Only
// items 0, 2, 10, 11 and 12 respond to the mouse; items 0..11 end the dialog
// with their number, item 12 toggles the show-at-start option (drawn lit
// while the option is on).
#pragma once

#include <memory>
#include <string>

#include "app/design_data.h"
#include "app/dialogs/dib_wnd.h"

class CStartMenuWnd : public CDibWnd {
public:
    static constexpr int ItemCount = StartMenuRecord::ItemCount;
    static constexpr int OptionItem = 12;
    static constexpr int NoItem = -1;
    // Shown when either picture does not load; the panel is then black.
    static constexpr const char* MissingPictureMessage =
        "背景画像を読み込めません。bitmaps フォルダ以下か、設定ファイルが壊れている可能性があります。";

    explicit CStartMenuWnd(QWidget* parent = nullptr);
    ~CStartMenuWnd() override;

    // The design's record: picture name, size and the item rectangles.
    void SetMenuRecord(const StartMenuRecord& record) { m_menu = record; }
    const StartMenuRecord& MenuRecord() const { return m_menu; }
    void SetItemRects(const DesignRect* rects);
    const DesignRect& ItemRect(int item) const { return m_rcItem[item]; }

    // Reads both pictures from the install folder's bitmaps folder and merges
    // their colours into the table from slot 118; on failure shows the
    // message and drops both.  1 when both loaded.
    int LoadBitmaps(const std::string& install_folder);
    // The normal picture over the whole surface (black without one), every
    // item up, item 12 lit while the option is on; 1.
    int Redraw() override;
    // Copies the item's rectangle from the normal (state 0) or lit (state 1)
    // picture to the surface; nothing for another item or without pictures.
    void DrawButton(int item, int state);

    // The panel's mouse, at panel coordinates.
    void OnMouseMove(int x, int y);
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);

    // The first item whose rectangle holds the point (left and top in, right
    // and bottom out), or NoItem; responding: items that do not respond count
    // as NoItem.
    int ItemAt(int x, int y, bool responding) const;

    int Option() const { return m_nStartMenuOption; }
    void SetOption(int option) { m_nStartMenuOption = option; }
    int HoverItem() const { return m_nHoverItem; }
    int PressedItem() const { return m_nPressedItem; }
    int ChosenItem() const { return m_nChosenItem; }
    const CDib* NormalPicture() const { return m_pNormal.get(); }
    const CDib* HighlightedPicture() const { return m_pHighlighted.get(); }
    // Which picture did not load and why (empty after a load that succeeded).
    const std::string& LoadError() const { return m_strLoadError; }

    static constexpr int FirstSlot = 118, SlotCount = 128;

private:
    // Marks the item's rectangle for repainting.
    void InvalidateItem(int item);

    int m_nStartMenuOption = 0;
    DesignRect m_rcItem[ItemCount] = {};
    int m_nHoverItem = NoItem;
    int m_nPressedItem = NoItem;
    int m_nChosenItem = NoItem;
    std::unique_ptr<CDib> m_pNormal;
    std::unique_ptr<CDib> m_pHighlighted;
    StartMenuRecord m_menu;
    std::string m_strLoadError;
};
