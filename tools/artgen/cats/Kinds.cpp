/*
 * Builds the fixed table of cat appearances and hands it out by reference, by id or as Markdown
 * text. A row starts as a B, whose constructor derives defaults from the coat, the eyes and the
 * id; chained calls then override single fields, and the result turns into a Kind as it enters the
 * vector. The table is built once, on the first call of allKinds, and findKind and kindsMarkdown
 * read that same shared vector. Some chained calls write the same marks colour, so their order
 * within a row matters.
 */
#include "Kinds.h"

#include <sstream>

namespace qbcats {
namespace {

Color hx(unsigned v) { return Color::hex(v); }

// Coats and eyes used by the table.
const Color kWhite = hx(0xfbf8f2), kCream = hx(0xf7e0b6), kCreamDk = hx(0xe2b67e);
const Color kGinger = hx(0xf4a85a), kGingerDk = hx(0xcf7236), kRed = hx(0xe88a46);
const Color kBrown = hx(0xc09066), kBrownDk = hx(0x654330), kGrey = hx(0xb9b7b8);
const Color kGreyDk = hx(0x6a6870), kSilver = hx(0xe0e1e6), kSilverDk = hx(0x4f5364);
const Color kBlack = hx(0x403d48), kBlue = hx(0x9ea8bc), kBlueDk = hx(0x6f7a92);
const Color kChoc = hx(0x8e5c42), kLilac = hx(0xcdb9c0), kCinnamon = hx(0xc4804f);
const Color kSeal = hx(0x5e4338), kGold = hx(0xecb45e), kRuddy = hx(0xcc8a4e);
const Color kPale = hx(0xf3e7d6), kPink = hx(0xf0c6b8);

const Color eGreen = hx(0x8fcb52), eYellow = hx(0xf3d23e), eAmber = hx(0xf0a630);
const Color eCopper = hx(0xe4782e), eBlue = hx(0x66b2ee), eHazel = hx(0xbdbb4e);
const Color eGoose = hx(0xaadf72), eAqua = hx(0x62cfc0), eGold = hx(0xf6c22a);

// Chained builder for one table row. The setters write into k and return the same object, so a
// whole row can be one expression on a temporary. The temporary lives until the end of that
// expression, which is long enough for its Kind to be copied out.
struct B {
    Kind k;
    // Sets what a row may leave unsaid. Fields not touched here keep the defaults from the Kind
    // declaration, such as a long tail and short fur, so a solid cat needs nothing more than this
    // call.
    B(int id, const char* s, Color coat, Color eyes) {
        k.id = id;
        k.summary = s;
        k.coat = coat;
        // A darker coat stands in until a chained call names a colour, so marks is always derived
        // from this row's coat and not left at the Color default.
        k.marks = coat.darker(0.35);
        k.patchA = kGinger;
        k.patchB = kBlack;
        k.eyeL = k.eyeR = eyes;
        k.markColor = kWhite;
        k.wearColor = hx(0xe8544a);
        // The cast comes before the multiplication because unsigned overflow wraps, while signed
        // overflow is undefined. With a 32-bit unsigned, id 1 gives 2654435761 and id 2 wraps to
        // 1013904226. The factor is odd, so different ids cannot end in the same seed. A changed
        // id therefore also changes the seed of that cat.
        k.seed = static_cast<unsigned>(id) * 2654435761u;
    }
    B& marks(Color c) { k.marks = c; return *this; }
    // Stripes, spots and points share the one marks colour with the plain marks call. The last of
    // these calls in a row decides the colour, while the flags and enum values set by the earlier
    // ones stay.
    B& stripes(Stripes s, Color c) { k.stripes = s; k.marks = c; return *this; }
    B& spots(Spots s, Color c) { k.spots = s; k.marks = c; return *this; }
    // Calico and tortie fill the same three fields, so a row can have one or the other, and the
    // later call wins. The coat is left alone: calico rows pass white as the coat and put their
    // colours in the patches.
    B& calico(Color a, Color b) { k.patches = Patches::Calico; k.patchA = a; k.patchB = b; return *this; }
    B& tortie(Color a, Color b) { k.patches = Patches::Tortie; k.patchA = a; k.patchB = b; return *this; }
    B& white(White w) { k.white = w; return *this; }
    B& points(Color c) { k.points = true; k.marks = c; return *this; }
    // Switches shading on without choosing its colour. Rows follow it with marks to give the
    // shade; without that call the darkened coat from the constructor would be used.
    B& smoke() { k.smoke = true; return *this; }
    // Replaces both irises, so the eye colour given to the constructor no longer counts. Left and
    // right are as the viewer sees them.
    B& odd(Color l, Color r) { k.eyeL = l; k.eyeR = r; return *this; }
    B& ears(Ears e) { k.ears = e; return *this; }
    B& tail(Tail t) { k.tail = t; return *this; }
    B& fur(Fur f) { k.fur = f; return *this; }
    B& mark(Mark m, Color c) { k.mark = m; k.markColor = c; return *this; }
    B& wear(Wear w, Color c) { k.wear = w; k.wearColor = c; return *this; }
    B& tall() { k.tall = true; return *this; }
    B& chubby() { k.chubby = true; return *this; }
    B& shortLegs() { k.shortLegs = true; return *this; }
    B& flatFace() { k.flatFace = true; return *this; }
    // Returns a copy, so the Kind that is stored does not depend on the builder. Being implicit,
    // it lets a chain that ends in a B be passed straight to add, which expects a Kind.
    operator Kind() const { return k; }
};

// Rows are kept in the order written, which is also the order of the Markdown table. Ids run from
// 1 to 60 and then jump to 501 to 503, so an id is not an index: id 1 sits at index 0 and id 501
// at index 60.
std::vector<Kind> build() {
    std::vector<Kind> v;
    // The const Kind parameter is what triggers the conversion from B. The vector then takes its
    // own copy, so growing it later cannot disturb a row under construction.
    auto add = [&](const Kind& k) { v.push_back(k); };
    // Common kinds: everyday coats.
    add(B(1, "ginger tabby, short hair, green eyes (the first visitor)", kGinger, eGreen)
            .stripes(Stripes::Tabby, kGingerDk));
    // A solid coat needs no chained call. Its marks colour is still set, to the coat darkened by
    // 0.35.
    add(B(2, "solid white, short hair, yellow eyes", kWhite, eYellow));
    add(B(3, "solid black, short hair, yellow eyes", kBlack, eYellow));
    add(B(4, "grey tabby, short hair, green eyes", kGrey, eGreen).stripes(Stripes::Tabby, kGreyDk));
    add(B(5, "brown tabby, short hair, amber eyes", kBrown, eAmber).stripes(Stripes::Tabby, kBrownDk));
    add(B(6, "tuxedo: black with white chest, muzzle and paws, green eyes", kBlack, eGreen)
            .white(White::Tuxedo));
    add(B(7, "solid cream, short hair, copper eyes, chubby", kCream, eCopper).chubby());
    add(B(8, "solid blue-grey, short hair, copper eyes, round and chubby", kBlue, eCopper).chubby());
    add(B(9, "ginger and white bicolour, amber eyes", kGinger, eAmber).white(White::Bicolor));
    // The coat is the white ground here, and the two patch colours carry the rest of the pattern.
    add(B(10, "calico: white with ginger and black patches, green eyes", kWhite, eGreen)
            .calico(kGinger, kBlack));
    add(B(11, "grey and white bicolour, green eyes", kGrey, eGreen).white(White::Bicolor));
    add(B(12, "brown tabby with white socks, yellow eyes, long-legged", kBrown, eYellow)
            .stripes(Stripes::Tabby, kBrownDk).white(White::Socks).tall());
    add(B(13, "silver tabby, short hair, green eyes", kSilver, eGreen).stripes(Stripes::Tabby, kSilverDk));
    add(B(14, "black with a white chest locket, amber eyes", kBlack, eAmber).white(White::Locket));
    add(B(15, "tortoiseshell: black and ginger mottled, copper eyes", kBlack, eCopper)
            .tortie(kGinger, kGingerDk));
    add(B(16, "cream tabby, hazel eyes", kCream, eHazel).stripes(Stripes::Tabby, kCreamDk));
    add(B(17, "ginger tabby with white bib and socks, yellow eyes", kGinger, eYellow)
            .stripes(Stripes::Tabby, kGingerDk).white(White::Socks));
    // For the van pattern the coat names the colour of the cap and tail, not of the body, so a
    // mostly white cat is entered with a grey coat. Kinds 38 and 501 follow the same rule.
    add(B(18, "white with a grey cap on the head and a grey tail (van), yellow eyes", kGrey, eYellow)
            .white(White::Van));
    add(B(19, "sleek blue-grey, green eyes, long-legged and slim", kBlue, eGreen).tall());
    add(B(20, "solid ginger, long fluffy hair, copper eyes", kRed, eCopper).fur(Fur::Long).tail(Tail::Plume));
    // Less common: shapes and rarer coats.
    add(B(21, "brown tabby, long hair with ear tufts and a plume tail, green eyes", kBrown, eGreen)
            .stripes(Stripes::Tabby, kBrownDk).fur(Fur::Long).ears(Ears::Tufted).tail(Tail::Plume));
    // The ticking is derived from the coat, so it follows along if the ruddy colour is retuned.
    // Kind 58 uses the same pair of colours.
    add(B(22, "ruddy ticked coat, big ears, gold eyes, long-legged", kRuddy, eGold)
            .stripes(Stripes::Ticked, kRuddy.darker(0.4)).ears(Ears::Big).tall());
    add(B(23, "grey and white with folded ears, round copper eyes", kGrey, eCopper)
            .white(White::Bicolor).ears(Ears::Folded).chubby());
    add(B(24, "cream and white, very short legs, blue eyes", kCream, eBlue).white(White::Bicolor).shortLegs());
    add(B(25, "calico with a short pompom tail, amber eyes", kWhite, eAmber)
            .calico(kGinger, kBlack).tail(Tail::Bob));
    // Having no tail must be asked for, because the default tail is the long one and not None.
    add(B(26, "grey tabby without a tail, copper eyes", kGrey, eCopper)
            .stripes(Stripes::Tabby, kGreyDk).tail(Tail::None).chubby());
    add(B(27, "white long hair with a flat face, copper eyes", kWhite, eCopper)
            .fur(Fur::Long).tail(Tail::Plume).flatFace());
    add(B(28, "solid chocolate brown, green eyes", kChoc, eGreen));
    add(B(29, "golden spotted with dark rosettes, green eyes, long-legged", kGold, eGreen)
            .spots(Spots::Rosettes, kBrownDk).tall());
    add(B(30, "colour point with white mittens, long hair, blue eyes", kPale, eBlue)
            .points(kSeal.lighter(0.15)).white(White::Mitted).fur(Fur::Long).tail(Tail::Plume));
    add(B(31, "solid black, copper eyes, white star on the forehead", kBlack, eCopper)
            .mark(Mark::Star, kWhite));
    add(B(32, "solid lilac (pale pinkish grey), amber eyes", kLilac, eAmber));
    add(B(33, "blue-cream: grey and cream mottled, copper eyes", kBlue, eCopper).tortie(kCream, kCreamDk));
    add(B(34, "dilute calico: white with grey and cream patches, green eyes", kWhite, eGreen)
            .calico(kCream.darker(0.05), kBlue));
    add(B(35, "tall golden cat with black spots and huge ears, amber eyes", kGold.lighter(0.15), eAmber)
            .spots(Spots::Spots, kSeal).ears(Ears::Big).tall());
    add(B(36, "silver with black spots, gooseberry-green eyes", kSilver, eGoose).spots(Spots::Spots, kSilverDk));
    add(B(37, "flame point: cream with ginger points, long hair, blue eyes", kWhite, eBlue)
            .points(kGinger).fur(Fur::Long).tail(Tail::Plume));
    add(B(38, "white with ginger head patches and a ringed ginger tail, amber eyes", kGinger, eAmber)
            .white(White::Van).tail(Tail::Ringed));
    add(B(39, "seal point: cream body, dark brown face, ears, legs and tail, blue eyes", kPale, eBlue)
            .points(kSeal));
    add(B(40, "big brown tabby with lynx ear tufts, a neck ruff and a plume tail, gold eyes", kBrown, eGold)
            .stripes(Stripes::Tabby, kBrownDk).fur(Fur::Long).ears(Ears::Tufted).tail(Tail::Plume).tall());
    // Rare kinds: striking coats and marks.
    add(B(41, "hairless pink-beige with big ears, aqua eyes", kPink, eAqua).fur(Fur::Hairless).ears(Ears::Big));
    // The first marks value, taken from the dark side of the coat, is replaced by a near-white
    // one, so the shading is lighter than the coat. Kinds 45, 47 and 60 use the same pair of
    // calls.
    add(B(42, "silver shaded long hair, green eyes, sky-blue bow", hx(0xc4c8d2), eGreen)
            .smoke().marks(hx(0xf4f5f8)).fur(Fur::Long).tail(Tail::Plume)
            .wear(Wear::Bow, hx(0x7cc0f0)));
    add(B(43, "lynx point long hair: cream with striped grey-brown points, lake-blue eyes", kPale, eBlue)
            .points(kBrownDk.lighter(0.2)).stripes(Stripes::Tabby, kBrownDk).fur(Fur::Long).tail(Tail::Plume));
    add(B(44, "solid cinnamon, amber eyes, green collar with a bell", kCinnamon, eAmber)
            .wear(Wear::Bell, hx(0x5fb07a)));
    add(B(45, "black smoke long hair (silver undercoat), copper eyes", kBlack, eCopper)
            .smoke().marks(kSilver).fur(Fur::Long).tail(Tail::Plume));
    // Giving one colour for both patches turns the calico pattern into plain black patches on
    // white.
    add(B(46, "white with a black moustache mark and black back patches, yellow eyes", kWhite, eYellow)
            .calico(kBlack, kBlack).mark(Mark::Moustache, kBlack));
    add(B(47, "golden shaded long hair, green eyes, flower behind the ear", kGold, eGreen)
            .smoke().marks(kCream.lighter(0.3)).fur(Fur::Long).tail(Tail::Plume).wear(Wear::Flower, hx(0xf59ab4)));
    // The blue passed to the constructor only satisfies its signature; the odd call sets both eyes
    // again.
    add(B(48, "sleek solid white with big ears and odd eyes (blue and gold)", kWhite, eBlue)
            .odd(eBlue, eGold).ears(Ears::Big));
    add(B(49, "bright orange with bold tiger stripes, amber eyes", kRed, eAmber).stripes(Stripes::Tiger, hx(0x5a3420)));
    add(B(50, "blue point: ivory with blue-grey points, blue eyes", kWhite, eBlue).points(kBlueDk));
    add(B(51, "long-haired calico with a red bow, green eyes", kWhite, eGreen)
            .calico(kGinger, kBlack).fur(Fur::Long).tail(Tail::Plume).wear(Wear::Bow, hx(0xe8544a)));
    add(B(52, "snow-white long hair, blue eyes, pink ribbon", kWhite, eBlue)
            .fur(Fur::Long).tail(Tail::Plume).wear(Wear::Ribbon, hx(0xf59ab4)));
    add(B(53, "silver with black rosettes and a thick plume tail, amber eyes", kSilver.darker(0.05), eAmber)
            .spots(Spots::Rosettes, kBlack).tail(Tail::Plume));
    add(B(54, "cameo tabby (pale peach with soft ginger stripes) with curled-back ears, green eyes",
          hx(0xfbe6da), eGreen)
            .stripes(Stripes::Tabby, hx(0xeba074)).ears(Ears::Curled));
    add(B(55, "black with a white forehead blaze, white muzzle and white socks, green eyes", kBlack, eGreen)
            .white(White::Blaze));
    add(B(56, "silver marbled (swirled classic tabby), green eyes", kSilver, eGreen)
            .stripes(Stripes::Marbled, kSilverDk));
    add(B(57, "chocolate tortie with a clover mark, gold eyes", kChoc, eGold)
            .tortie(kGinger, kCream).mark(Mark::Clover, hx(0x6cc04a)));
    add(B(58, "ruddy ticked long hair with a fox-like plume tail, gold eyes", kRuddy, eGold)
            .stripes(Stripes::Ticked, kRuddy.darker(0.4)).fur(Fur::Long).tail(Tail::Plume).ears(Ears::Tufted));
    add(B(59, "black with a golden star on the forehead and a gold collar, gold eyes", kBlack, eGold)
            .mark(Mark::Star, hx(0xf6cf4a)).wear(Wear::Collar, hx(0xf2c23a)));
    add(B(60, "moon cat: misty periwinkle blue long hair, golden crescent moon on the forehead, odd eyes (blue and gold)",
          hx(0x9eaedb), eBlue)
            .odd(eBlue, eGold).mark(Mark::Moon, hx(0xf8d860)).fur(Fur::Long).tail(Tail::Plume)
            .smoke().marks(hx(0xf2f5fb)));
    // Event kinds.
    add(B(501, "snow-day cat: white-and-grey long hair, blue eyes, red scarf and pink earmuffs", kGrey.lighter(0.15), eBlue)
            .white(White::Van).fur(Fur::Long).tail(Tail::Plume).wear(Wear::WinterSet, hx(0xe5483e)));
    add(B(502, "new-year cat: calico with a festive red-and-gold knot collar and bell, gold eyes", kWhite, eGold)
            .calico(kGinger, kBlack).wear(Wear::NewYear, hx(0xd8342c)));
    add(B(503, "valentine cat: cream and white with a pink heart charm and a heart on the side, blue eyes",
          kCream, eBlue)
            .white(White::Bicolor).mark(Mark::Heart, hx(0xf07a9a)).wear(Wear::HeartCharm, hx(0xf07a9a)));
    return v;
}

}  // namespace

// The static local is initialised on the first call, and the language guarantees this happens once
// even when threads race. The reference stays valid until static objects are destroyed at exit, so
// callers can keep it. The summaries point at string literals, which need no owner.
const std::vector<Kind>& allKinds() {
    static const std::vector<Kind> kinds = build();
    return kinds;
}

// Walks the table from the front, which is ample for 63 rows, and returns a pointer into the
// shared vector. The caller must not delete it. An id without a row, such as 100, gives null, so
// test the result before use. With duplicate ids the first row would win.
const Kind* findKind(int id) {
    for (const Kind& k : allKinds())
        if (k.id == id) return &k;
    return nullptr;
}

// The introduction is fixed text and the rows come from the table. The list of long-legged kinds
// in it matches the rows that call tall, but it is typed by hand, so giving or removing long legs
// means editing this text as well.
std::string kindsMarkdown() {
    std::ostringstream o;
    o << "# Cat kinds\n\n"
         "What each kind looks like as drawn by `qb_cats_gen` (generated from the\n"
         "table in `Kinds.cpp`; rerun `qb_cats_gen --kinds-md` after changing it).\n"
         "Kinds 12, 19, 22, 29, 35 and 40 are the long-legged ones: they carry a\n"
         "toy with their mouth higher. Higher numbers are rarer and more striking;\n"
         "501-503 are the event cats (snow day, January, February).\n\n"
         "| kind | appearance |\n|---|---|\n";
    // Summaries go out unescaped, so a vertical bar inside one would start a new column and break
    // its row.
    for (const Kind& k : allKinds()) o << "| " << k.id << " | " << k.summary << " |\n";
    return o.str();
}

} // namespace qbcats
