/*
 * Turns a free genre text into a 64-bit set of genre bits by searching it for the keywords of each
 * list. The lists are built once, on first use, and handed out by reference. The text is stripped
 * of separators to match the spelling of the keywords, and each list that has a hit adds its bit,
 * so one text can belong to several genres. A category that is already stored bypasses the search.
 */
#include "GenreKeywordTable.h"

#include "CollationRule.h"

namespace db
{
namespace
{
// The local static is initialised once even when several threads arrive together, and it is never
// changed afterwards, so the references handed out stay valid.
const std::vector<std::vector<juce::String>>& table()
{
    static const std::vector<std::vector<juce::String>> lists = [] {
        // The position of a row is its bit number, so inserting, removing or moving a row changes
        // the meaning of categories already stored. Keywords may repeat across rows on purpose of
        // the search: "dance" stands in rows 4 to 7, so the text "dance" gives 16 + 32 + 64 + 128
        // = 240.
        const std::vector<std::vector<const char*>> raw = {
            { "オルタナティブ", "alternative", "alternativa", "altrock", "punk", "alternrock", "grunge", "deathmetal", "gothic", "darkwave", "dream", "newwave", "psychedelic", "lofi", "acidpunk" },
            { "チルドレン", "children", "musicforkinder", "musicparninos", "musiquepourenfants", "musicaperbambini" },
            { "クラシック", "classical", "klassik", "clasica", "classique", "classica", "ambient", "vocal", "instrumental", "opera", "chambermusic", "sonata", "symphony" },
            { "カントリー", "country", "southernrock" },
            { "ダンス", "dance", "ハウス", "house", "leftfieldbass", "minimal", "deeptech", "bigroom", "nudisco", "downtempo", "funk", "soul", "disco", "garage", "bassline", "dubstep", "triphop", "acid", "bass", "eurodance", "newwave", "rave", "tribal", "acidjazz", "bootybass", "club", "psychedelic" },
            { "ダンス", "dance", "テクノ", "techno", "leftfieldbass", "minimal", "deeptech", "techhouse", "bigroom", "electrohouse", "progressivehouse", "futurehouse", "ambient", "eurodance", "jungle", "rave", "club" },
            { "ダンス", "dance", "トランス", "trance", "bigroom", "hardcore", "hardtechno", "harddance", "industrial", "eurodance", "psychedelic", "rave", "club", "goa" },
            { "ダンス", "dance", "ドラムンベース", "drum&bass", "jungle" },
            { "エレクトロニック", "electronic", "electronica", "electronique", "elettronica", "industrial", "インダストリアル", "ambient", "noise", "space", "psychedelic", "freestyle" },
            { "フォーク", "folk", "ethnic", "nativeamerican", "polka", "celtic", "bluegrass" },
            { "ヒップホップ", "hiphop", "rap", "ラップ", "downtempo", "trap", "futurebass", "glitchhop", "dubstep", "breaks", "funk", "soul", "disco", "grime", "triphop", "bass", "gangsta", "lofi", "acidjazz", "bootybass", "freestyle" },
            { "ホリデー", "holiday" },
            { "ジャズ", "jazz", "ska", "fusion", "acidjazz", "retro", "swing", "bebob", "bigband" },
            { "歌謡曲", "kayokyoku", "和" },
            { "ラテン", "latin", "musicalatina", "musiquelatinoamericaine", "latina", "ska", "fusion", "ethnic", "tango", "samba", "folklore", "freestyle", "merengue", "salsa" },
            { "ニューエイジ", "newage", "space", "darkwave" },
            { "邦楽", "jpop", "jpop" },
            { "kpop", "kpop", "kpop" },
            { "ポップス", "pop", "top40", "retro", "revival", "avantgarde", "acoustic", "chanson", "indie", "britpop", "crossover", "anime", "synthpop", "oldies" },
            { "ブルース", "blues", "rock" },
            { "r&b", "rb", "rhythm", "soul", "funk", "disco", "fusion", "southernrock", "acidjazz", "rock&roll", "slowjam" },
            { "レゲエ", "reggae", "dancehall", "triphop", "dub", "jungle" },
            { "宗教", "christian", "gospel", "religious", "meditative", "cult" },
            { "ロック", "rock", "classicrock", "grunge", "metal", "blues", "gothic", "dream", "newwave", "acidpunk", "beat" },
            { "サウンドトラック", "soundtrack", "filmmusik", "bandassonoras", "musiquedefilms", "colonnesonore", "porngroove", "musicalscore" },
            { "ワールド", "world", "weltmusik", "musicainternacional", "musiquesdumonde", "meditative", "nativeamerican", "tribal", "polka" },
            { "メタル", "metal", "grunge", "industrial", "deathmetal" },
            { "バラード", "ballad" },
            { "ボーカル", "vocal", "chorus", "duet", "acapella" },
            { "インスト", "instrumental", "easylistening", "イージーリスニング", "drumsolo" },
            { "ゲーム", "game", "アニメ", "anime" },
            { "劇中歌", "showtunes", "showtune", "cabaret", "musical", "opera" },
            { "その他", "other", "djtools", "pranks", "soundclip", "comedy", "trailer", "humour", "speech", "ブック&スポークン", "primus", "satire", "terror" },
            { "無分類", "unknown" }
        };
        // The literals hold Japanese text, and juce::String takes a plain char pointer as ASCII,
        // so each entry is converted explicitly from UTF-8.
        std::vector<std::vector<juce::String>> built;
        for (const auto& list : raw)
        {
            built.emplace_back();
            for (const char* entry : list)
                built.back().push_back (juce::String::fromUTF8 (entry));
        }
        return built;
    }();
    return lists;
}
} // namespace

const std::vector<juce::String>& GenreKeywordTable::keywords (int bit)
{
    // A static empty list gives the out-of-range case something lasting to refer to.
    static const std::vector<juce::String> none;
    // The index into the table is not checked any further, so kGenreCount must not exceed the
    // number of rows.
    return bit >= 0 && bit < kGenreCount ? table()[(std::size_t) bit] : none;
}

std::uint64_t GenreKeywordTable::genreCategory (const juce::String& genreName, std::uint64_t storedCategory)
{
    // A stored category wins even if it disagrees with the text; 0 counts as not stored.
    if (storedCategory != 0)
        return storedCategory;
    // Without this, "hip-hop" or "hip hop" would miss the keyword "hiphop". Other signs such as
    // "&" stay, as in "drum&bass".
    const auto text = genreName.removeCharacters (" \t\r\n/-_");
    // A text made up only of separators ends here too and gives 0, not the unclassified bit.
    if (text.isEmpty())
        return 0;
    std::uint64_t category = 0;
    // Keywords match anywhere in the text, so short ones also hit inside longer words. "tech
    // house" becomes "techhouse", which contains "house" (bit 4) and "techhouse" (bit 5), giving
    // 16 + 32 = 48; "kpop" sets bit 17 and, through "pop", bit 18.
    for (int bit = 0; bit < kGenreCount; ++bit)
        for (const auto& keyword : keywords (bit))
            if (CollationRule::contains (text, keyword))
            {
                // The one is widened to 64 bits before the shift, since bits 32 and 33 do not fit
                // in a 32-bit integer. One hit settles a list, so the break leaves only the
                // keyword loop and the next list is still searched.
                category |= std::uint64_t (1) << bit;
                break;
            }
    // The fallback is the same bit that the last list sets for the text "unknown", so the two
    // cases cannot be told apart afterwards.
    return category != 0 ? category : std::uint64_t (1) << kUnclassifiedBit;
}

} // namespace db
