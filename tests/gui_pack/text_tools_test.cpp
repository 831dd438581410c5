// The text tools: what each sends for a run of host steps, and which input
// reaches the output in the 8- and 24-input variants.
#include "gui_pack_test.h"

using namespace gui_pack_test;

namespace {

TEST(TextMerge, JoinsOneThenTwo) {
  expectScripts(u"My KVO Text Merge", {
      {"ab and cd", "set:1=t:ab 2=t:cd", {"0=t:\"abcd\""}},
      {"either input merges", "set:2=t:cd 1=t:ab", {"0=t:\"abcd\""}},
      {"an empty second input", "1=t:ab", {"0=t:\"ab\""}},
      {"two empty inputs send only over a held text", "notify:1 set:0=t:x notify:2", {"0=t:\"\""}},
      {"an unchanged result sends nothing", "1=t:ab notify:2 notify:1", {"0=t:\"ab\""}},
      {"0 drives nothing", "set:1=t:ab 0=t:zz", {}},
      {"beyond ASCII", "set:1=t:\xC3\xA9 2=t:\xF0\x9F\x8E\xB9", {"0=t:\"\xC3\xA9\xF0\x9F\x8E\xB9\""}},
  });
}

TEST(TextRedirect, PairsMirrorEachOther) {
  expectScripts(u"My KVO Text Redirect", {
      {"0 reaches 1, the echo sends nothing", "0=t:a 1=t:a", {"1=t:\"a\""}},
      {"1 reaches 0", "1=t:b", {"0=t:\"b\""}},
      {"2 reaches 3", "2=t:c", {"3=t:\"c\""}},
      {"3 reaches 2", "3=t:d", {"2=t:\"d\""}},
      {"the pairs are apart", "set:2=t:x set:3=t:y 0=t:a", {"1=t:\"a\""}},
      {"an empty text over a held one", "set:1=t:a notify:0", {"1=t:\"\""}},
  });
}

// The routing tables of the selectors (input k at pin k, notified itself)
// and of the triggered copiers (text k at pin 2k, triggered by pin 2k - 1):
// with every input holding its own text, input k, and nothing else, reaches
// the output.
TEST(TextTools, EachInputReachesTheOutput) {
  struct Variant {
    const char16_t* id;
    int32_t inputs;
    int32_t stride;  // text pin of input k: stride * k; its trigger: stride * k - stride + 1
  };
  const Variant variants[] = {{u"My KVO Text Tools", 8, 1},
                              {u"My KVO Text Tools24", 24, 1},
                              {u"My KVO Text Tools2", 8, 2},
                              {u"My KVO Text Update24", 24, 2}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(host::toUtf8(v.id));
    std::string texts;
    for (int32_t k = 1; k <= v.inputs; ++k)
      texts += "set:" + std::to_string(v.stride * k) + "=t:in" + std::to_string(k) + " ";
    for (int32_t k = 1; k <= v.inputs; ++k) {
      SCOPED_TRACE(k);
      const int32_t trigger = v.stride * k - v.stride + 1;
      EXPECT_EQ(strings{"0=t:\"in" + std::to_string(k) + "\""}, run(v.id, texts + "notify:" + std::to_string(trigger)));
    }
  }
}

TEST(TextTools, LastNotifiedInputWins) {
  expectScripts(u"My KVO Text Tools", {
      {"5 then 2", "5=t:five 2=t:two", {"0=t:\"five\"", "0=t:\"two\""}},
      {"an input equal to the output sends nothing", "set:0=t:same 3=t:same", {}},
      {"an unchanged input notified again still wins", "set:1=t:one set:2=t:two notify:1 notify:2 notify:1",
       {"0=t:\"one\"", "0=t:\"two\"", "0=t:\"one\""}},
      {"0 drives nothing", "set:1=t:one 0=t:zero", {}},
  });
  expectScripts(u"My KVO Text Tools24", {
      {"24 is the last input", "24=t:last", {"0=t:\"last\""}},
  });
}

TEST(TextUpdate, TextWaitsForItsTrigger) {
  expectScripts(u"My KVO Text Tools2", {
      {"a text alone sends nothing", "4=t:new", {}},
      {"its trigger sends it, whatever the float", "4=t:new 3=f:0 3=f:0 set:4=t:newer 3=f:nan",
       {"0=t:\"new\"", "0=t:\"newer\""}},
      {"15 copies 16", "set:16=t:end 15=f:1", {"0=t:\"end\""}},
      {"0 drives nothing", "set:2=t:a 0=t:b", {}},
  });
  expectScripts(u"My KVO Text Update24", {
      {"47 copies 48", "set:48=t:end 47=f:1", {"0=t:\"end\""}},
  });
}

}  // namespace
