#pragma once

#include <cstddef>
#include <vector>

#include "engine/ui/TableView.h"
#include "models/BuildingInfo.h"
#include "views/BaseBoxView.h"

class RoughInfo;

// Choosing what a rough floor becomes ("decorateList.csb"): a scrolling list of the factory
// kinds that can still be built, one card each with its picture, name, products, decoration time
// and coin price, and a lock with what is still needed for the kinds not yet unlocked. A tap on a
// card hands the choice to the building controller, which closes the box when decoration starts.
class FloorSelectBoxView : public BaseNormalBoxView,
                           public engine::ui::TableViewDataSource,
                           public engine::ui::TableViewDelegate {
  public:
    static constexpr float kCellWidth = 434;
    static constexpr float kCellHeight = 200;

    BZ_BOX_CREATE_FUNC(FloorSelectBoxView)
    bool init() override;

    void showBox(RoughInfo* rough);
    void closePopUp(engine::Ref* sender);
    void onOpenAnimationFinished() override;

    engine::Size cellSizeForTable(engine::ui::TableView* table) override;
    engine::ui::TableViewCell* tableCellAtIndex(engine::ui::TableView* table,
                                                std::size_t idx) override;
    std::size_t numberOfCellsInTableView(engine::ui::TableView* table) override;
    void tableCellTouched(engine::ui::TableView* table, engine::ui::TableViewCell* cell) override;

    engine::Node* getPanel() const { return panel_; }
    engine::ui::TableView* getTable() const { return table_; }
    RoughInfo* getRough() const { return rough_; }

  protected:
    FloorSelectBoxView() = default;

  private:
    void fillCard(engine::Node* card, const FactoryChoice& choice) const;

    RoughInfo* rough_ = nullptr;
    engine::Node* panel_ = nullptr;
    engine::ui::Widget* list_ = nullptr;
    engine::ui::Widget* template_ = nullptr;
    std::vector<FactoryChoice> choices_;
    engine::ui::TableView* table_ = nullptr;
};
