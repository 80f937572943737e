#pragma once
// The fixed table of rewards paid along each pack: one row per block of 20 levels, five per pack.
#include <vector>

#include "shell/Singleton.h"

// Reward kinds: 0 coins (value = coins), 1 cutValue, 2 cutRow, 3 addBall, 4 doubleLife (value 1),
// 5 a ball skin becomes owned (value = skin number).
class DataLevelGift {
public:
    int mTypeHalf = 0;   // paid when 10 levels of the block are done
    int mValueHalf = 0;
    int mTypeFull = 0;   // paid when the block's 20 levels are done
    int mValueFull = 0;

    DataLevelGift() = default;
    DataLevelGift(int typeHalf, int valueHalf, int typeFull, int valueFull)
        : mTypeHalf(typeHalf), mValueHalf(valueHalf), mTypeFull(typeFull), mValueFull(valueFull) {}
    bool operator==(const DataLevelGift&) const = default;
};

class DataConfig : public Singleton<DataConfig> {
public:
    static constexpr int BlocksPerPack = 5;

    void Awake() override { Init(); }
    // Fills the reward table (again), pack 0 first.
    void Init();
    // Row mode * 5 + indexRange; the last row (49) for any index past it.
    const DataLevelGift& GetlevelGift(int mode, int indexRange) const;

    std::vector<DataLevelGift> dataLevelGiftList;
};
