#pragma once
// Scroll bars, list viewers and list boxes (one or more columns), and
// scrollers (views whose contents are larger than themselves).

#include <string>
#include <vector>

#include "toolkit/View.h"

namespace toolkit {

class TScrollBar : public TView {
 public:
  explicit TScrollBar(const TRect& bounds);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetParams(int value, int min, int max, int pgStep, int arStep);
  void SetRange(int min, int max) { SetParams(value, min, max, pgStep, arStep); }
  void SetValue(int v) { SetParams(v, minVal, maxVal, pgStep, arStep); }
  void SetStep(int pg, int ar) { SetParams(value, minVal, maxVal, pg, ar); }
  bool Vertical() const { return size.x == 1; }
  // Position of the indicator along the bar (1 .. length-2).
  int IndicatorPos() const;
  int value = 0;
  int minVal = 0;
  int maxVal = 0;
  int pgStep = 1;
  int arStep = 1;

 private:
  int Length() const { return Vertical() ? size.y : size.x; }
  int PartAt(TPoint local) const;
};

class TListViewer : public TView {
 public:
  TListViewer(const TRect& bounds, int numCols, TScrollBar* hScrollBar, TScrollBar* vScrollBar);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t aState, bool enable) override;
  virtual std::string GetText(int item, int maxLen) const;
  virtual bool IsSelected(int item) const { return item == focused; }
  // Tells the owner that the focused item was chosen (Space, double click).
  virtual void SelectItem(int item);
  virtual void FocusItem(int item);
  void FocusItemNum(int item);
  void SetRange(int range);
  // The item shown at local cell (x, y), or -1.
  int ItemAt(TPoint local) const;
  int ColumnWidth() const;

  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;
  int numCols;
  int topItem = 0;
  int focused = 0;
  int range = 0;
};

class TListBox : public TListViewer {
 public:
  TListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar);
  std::string GetText(int item, int maxLen) const override;
  void NewList(std::vector<std::string> items);
  const std::vector<std::string>& List() const { return items_; }
  // Data: the focused item's index.
  void GetData(TDataRecord& record) override;
  void SetData(const TDataRecord& record, std::size_t& pos) override;

 private:
  std::vector<std::string> items_;
};

class TScroller : public TView {
 public:
  TScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar);
  void HandleEvent(TEvent& event) override;
  void ScrollTo(int x, int y);
  void SetLimit(int x, int y);
  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;
  TPoint delta;
  TPoint limit;
};

}  // namespace toolkit
