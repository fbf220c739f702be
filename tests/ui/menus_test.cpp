#include "ui/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tr8::ui {
namespace {

int Find(const std::vector<std::string>& items, int current, char key) {
    return FindByFirstLetter(static_cast<int>(items.size()), current,
                             static_cast<std::uint8_t>(key),
                             [&](int i) { return std::string_view(items[i - 1]); });
}

TEST(FirstLetterSearch, GoesToTheNextMatchAfterTheCurrentItemCyclically) {
    const std::vector<std::string> items{"Chargement", "Sauvegarde", "Impression", "Suppression"};
    EXPECT_EQ(Find(items, 1, 's'), 2);
    EXPECT_EQ(Find(items, 2, 's'), 4);
    EXPECT_EQ(Find(items, 4, 'S'), 2);
    EXPECT_EQ(Find(items, 3, 'c'), 1);
    // The current item is found last: its own letter chooses it again.
    EXPECT_EQ(Find(items, 3, 'i'), 3);
    EXPECT_EQ(Find(items, 1, 'x'), 0);
}

TEST(FirstLetterSearch, OnlyLettersAToZChangeCaseAndEmptyItemsNeverMatch) {
    const std::vector<std::string> items{"", "1er afficheur", "\x82t\x82", "OUI"};
    EXPECT_EQ(Find(items, 4, '1'), 2);
    EXPECT_EQ(Find(items, 1, '\x82'), 3);
    EXPECT_EQ(Find(items, 1, '\x90'), 0);  // the upper-case form of that letter is not the same
    EXPECT_EQ(Find(items, 2, 'o'), 4);
    EXPECT_EQ(Find(items, 2, ' '), 0);
}

TEST(BarGeometry, TopBarOnEightyColumns) {
    // "Personnalisa.", "Fichier", "EEPROM", "Options", "Sortie": 39 characters.
    const int spacing = BarSpacing(80, 39, 5);
    EXPECT_EQ(spacing, 8);
    EXPECT_EQ(BarItemColumn(1, spacing, 0, 1), 5);
    EXPECT_EQ(BarItemColumn(1, spacing, 13, 2), 26);
    EXPECT_EQ(BarItemColumn(1, spacing, 13 + 7 + 6 + 7, 5), 70);
}

}  // namespace
}  // namespace tr8::ui
