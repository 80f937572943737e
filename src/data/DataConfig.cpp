/*
 * Builds a 50-row reward table in memory and looks rows up by pack and block. Init has to run
 * before the first lookup, because the clamping in GetlevelGift needs at least one row to land on.
 */
#include "data/DataConfig.h"

void DataConfig::Init() {
    // (half type, half value, full type, full value) for blocks 0 to 4 of packs 0 to 9.
    static const int kTable[50][4] = {
        {5, 3, 0, 50},  {0, 50, 1, 1}, {0, 50, 2, 1}, {5, 6, 3, 1},   {0, 50, 4, 1},
        {5, 9, 0, 100}, {0, 50, 1, 1}, {0, 50, 2, 1}, {0, 50, 3, 1},  {0, 50, 4, 1},
        {5, 12, 0, 100}, {0, 50, 1, 1}, {0, 50, 2, 1}, {0, 80, 3, 1},  {0, 100, 4, 1},
        {5, 15, 0, 100}, {0, 50, 1, 1}, {0, 50, 2, 1}, {0, 100, 3, 1}, {0, 100, 4, 1},
        {5, 18, 0, 100}, {0, 50, 1, 1}, {0, 50, 2, 1}, {0, 100, 3, 1}, {0, 100, 4, 1},
        {5, 21, 0, 100}, {0, 50, 1, 1}, {0, 80, 2, 1}, {0, 100, 3, 1}, {0, 100, 4, 1},
        {5, 27, 0, 100}, {0, 50, 1, 1}, {0, 80, 2, 1}, {0, 100, 3, 1}, {0, 100, 4, 1},
        {5, 33, 0, 100}, {0, 50, 1, 1}, {0, 80, 2, 1}, {0, 100, 3, 1}, {0, 100, 4, 1},
        {0, 50, 0, 100}, {0, 50, 1, 1}, {0, 80, 2, 1}, {0, 100, 3, 1}, {0, 100, 4, 1},
        {0, 50, 0, 100}, {0, 50, 1, 1}, {0, 80, 2, 1}, {0, 100, 3, 1}, {0, 100, 4, 1},
    };
    // Clearing first keeps a repeated Init at 50 rows instead of 100. It also ends the life of
    // references GetlevelGift returned earlier.
    dataLevelGiftList.clear();
    for (const auto& row : kTable) dataLevelGiftList.emplace_back(row[0], row[1], row[2], row[3]);
}

const DataLevelGift& DataConfig::GetlevelGift(int mode, int indexRange) const {
    // Pack 3, block 2 gives 3 * 5 + 2 = 17, the row {0, 50, 2, 1}. indexRange is not checked on
    // its own, so block 5 of pack 0 reads the first row of pack 1.
    int index = mode * BlocksPerPack + indexRange;
    const int last = static_cast<int>(dataLevelGiftList.size()) - 1;
    if (index > last) index = last;
    if (index < 0) index = 0;
    return dataLevelGiftList[index];
}
