// The depth window "行情": five ask and five bid levels, last price, change, average price or
// previous settlement and volume of one contract. The main window opens it, keeps the one
// reference to it and fills it; closing frees it and tells the owner. GUI thread only.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QLabel;

namespace deltrex {

// A code no contract has: the first fill after opening always redraws.
inline constexpr const char* kNoDepthCode = "~!@#$%";

// The texts of the window (GBK); level index 0 is the first (best) level.
struct DepthLabels {
  std::string Code;
  std::array<std::string, 5> SellPrice, SellAmount, BuyPrice, BuyAmount;
  std::string LastPrice, UpDown, SquareCaption, Square, BusinAmount;
  bool operator==(const DepthLabels&) const = default;
};

// The window's value boxes, one for each text of DepthLabels.
struct DepthLabelBoxes {
  QLabel* Code = nullptr;
  std::array<QLabel*, 5> SellPrice{}, SellAmount{}, BuyPrice{}, BuyAmount{};
  QLabel *LastPrice = nullptr, *UpDown = nullptr, *SquareCaption = nullptr, *Square = nullptr, *BusinAmount = nullptr;
};

class TfrmPriceList : public QDialog {
 public:
  TfrmPriceList(QWidget* parent, bool stayOnTop);
  ~TfrmPriceList() override;

  std::string CurrentCode = kNoDepthCode;
  // Runs once when the window closes (before it is freed): the owner drops its reference and
  // has the quote codes registered again.
  std::function<void()> OnClosed;

  void ShowLabels(const DepthLabels& labels);
  const DepthLabels& Labels() const { return labels_; }
  const DepthLabelBoxes& Boxes() const { return boxes_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;   // Esc closes like the menu items

 private:
  DepthLabels labels_;
  DepthLabelBoxes boxes_;
  bool closed_ = false;
};

}  // namespace deltrex
