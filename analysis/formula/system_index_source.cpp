/*
 * Reads a line-based text of indicator groups into a linked list of CZkIndexGroup objects and
 * compiles the formulas in a separate step. SourceParser takes one line at a time, splits off its
 * first word and applies the rest to the current group or indicator, so a group has to come before
 * its indicators and an indicator before its items. Parsing stores formulas uncompiled;
 * CompileIndexGroups has to run afterwards on the finished list. Both steps stop at the first
 * error and describe it in the optional error string.
 */
#include "analysis/formula/system_index_source.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "platform/text.h"

namespace zenterm {
namespace {

// The first word of a line and the rest.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view line) {
  const std::size_t blank = line.find_first_of(" \t");
  if (blank == std::string_view::npos) return {line, {}};
  return {line.substr(0, blank), plat::TrimRight(plat::TrimLeft(line.substr(blank), " \t"), " \t\r")};
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  while (!(s = plat::TrimRight(plat::TrimLeft(s, " \t"), " \t\r")).empty()) {
    auto [word, rest] = SplitWord(s);
    out.push_back(word);
    s = rest;
  }
  return out;
}

// The whole word has to be a number: "5x" fails because end stops before the x.
bool ParseNumber(std::string_view text, double& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Keeps views into the source text, which has to outlive Run. An instance serves one run, as the
// text is used up and the groups are moved out.
class SourceParser {
 public:
  explicit SourceParser(std::string_view text) : text_(text) {}

  std::unique_ptr<CZkIndexGroup> Run(std::string* error) {
    while (NextLine()) {
      const std::string_view line = plat::TrimRight(plat::TrimLeft(line_, " \t"), " \t\r");
      if (line.empty() || line.front() == '#') continue;
      auto [word, rest] = SplitWord(line);
      if (!Item(word, rest)) {
        if (error) *error = "line " + std::to_string(lineNumber_) + ": " + error_;
        return nullptr;
      }
    }
    // A text without groups returns null like a failed parse, but with its own message.
    if (!groups_ && error) *error = "no group defined";
    return std::move(groups_);
  }

 private:
  bool NextLine() {
    // A newline at the very end adds no empty line: "a\n" is one line.
    if (text_.empty()) return false;
    const std::size_t end = text_.find('\n');
    line_ = text_.substr(0, end);
    text_ = end == std::string_view::npos ? std::string_view() : text_.substr(end + 1);
    ++lineNumber_;
    return true;
  }

  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  bool Item(std::string_view word, std::string_view rest) {
    if (word == "group") {
      if (rest.empty()) return Fail("a group needs a name");
      auto group = std::make_unique<CZkIndexGroup>();
      plat::Utf8ToField(group->Name, sizeof group->Name, rest);
      group_ = group.get();
      *groupEnd_ = std::move(group);
      // Points at the last group's Next, so groups are appended in source order without walking
      // the list.
      groupEnd_ = &group_->Next;
      // Items after a new group line need a new indicator; otherwise they would go to one in the
      // previous group.
      index_ = nullptr;
      return true;
    }
    if (word == "index") {
      if (!group_) return Fail("an indicator outside a group");
      if (rest.empty()) return Fail("an indicator needs a name");
      auto index = std::make_unique<CZkIndex>();
      plat::Utf8ToField(index->Name, sizeof index->Name, rest);
      index->Flags = IndexSystemIndex;   // a sub chart until told otherwise
      // The raw pointer is taken before ownership moves to the group, and later items write
      // through it.
      index_ = index.get();
      group_->Append(std::move(index));
      return true;
    }
    if (!index_) return Fail("\"" + std::string(word) + "\" outside an indicator");
    if (word == "description") {
      plat::Utf8ToField(index_->Description, sizeof index_->Description, rest);
      return true;
    }
    if (word == "chart") {
      static constexpr std::pair<std::string_view, std::uint32_t> kKinds[] = {
          {"sub", IndexChartSub}, {"overlay", IndexChartOverlay}, {"main", IndexChartMain}};
      for (const auto& [name, kind] : kKinds) {
        if (rest == name) {
          // Replaces only the kind bits, so the system flag and an earlier "relative" survive.
          index_->Flags = (index_->Flags & ~IndexChartKindMask) | kind;
          return true;
        }
      }
      return Fail("chart is sub, overlay or main");
    }
    if (word == "relative") {
      index_->Flags |= IndexRelativeOverlay;
      return true;
    }
    if (word == "param") return Param(rest);
    if (word == "formula" || word == "notes") {
      std::string block;
      // Block consumes lines through NextLine, so Run continues after "end" and line numbers stay
      // right.
      if (!Block(block)) return Fail("\"" + std::string(word) + "\" without \"end\"");
      const std::string gbk = plat::Utf8ToGbk(block);
      if (word == "notes") {
        index_->SetNotes(gbk.c_str());
      } else if (!index_->SetFormulaText(gbk.data(), gbk.size())) {
        return Fail("no memory for the formula");
      }
      return true;
    }
    return Fail("unknown item \"" + std::string(word) + "\"");
  }

  bool Param(std::string_view rest) {
    const std::vector<std::string_view> w = Words(rest);
    CZkIndexParam p;
    if (w.size() != 4 || !ParseNumber(w[1], p.MinValue) || !ParseNumber(w[2], p.MaxValue) ||
        !ParseNumber(w[3], p.DefaultValue)) {
      return Fail("param NAME MIN MAX DEFAULT");
    }
    // Both bounds are allowed: "N 1 100 1" passes, "N 1 100 0" does not.
    if (p.MinValue > p.MaxValue || p.DefaultValue < p.MinValue || p.DefaultValue > p.MaxValue) {
      return Fail("a parameter's default lies between its minimum and maximum");
    }
    plat::Utf8ToField(p.Name, sizeof p.Name, w[0]);
    p.Reserved = 1;
    p.Value = p.DefaultValue;
    if (!index_->AddParam(p)) return Fail("a repeated parameter or a seventeenth");
    return true;
  }

  // The lines up to "end", joined with CR LF as an edit box gives them.
  bool Block(std::string& out) {
    bool first = true;
    while (NextLine()) {
      std::string_view line = line_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Blanks around "end" are ignored, so no line of a block can consist of that word alone.
      // Other lines keep their blanks.
      if (plat::TrimRight(plat::TrimLeft(line, " \t"), " \t\r") == "end") return true;
      if (!first) out += "\r\n";
      out += line;
      first = false;
    }
    return false;
  }

  std::string_view text_;
  std::string_view line_;
  int lineNumber_ = 0;
  std::string error_;
  std::unique_ptr<CZkIndexGroup> groups_;
  std::unique_ptr<CZkIndexGroup>* groupEnd_ = &groups_;
  CZkIndexGroup* group_ = nullptr;
  CZkIndex* index_ = nullptr;
};

}  // namespace

std::unique_ptr<CZkIndexGroup> ParseSystemIndexSource(std::string_view text, std::string* error) {
  return SourceParser(text).Run(error);
}

// Indicators before the failing one stay compiled; those after it are not tried.
bool CompileIndexGroups(CZkIndexGroup* groups, const UtilSettings& theme, std::string* error) {
  for (CZkIndexGroup* g = groups; g; g = g->Next.get()) {
    for (CZkIndex* index = g->Indexes.get(); index; index = index->Next.get()) {
      // Saved because Compile may add IndexNeedsFullRecalc; after success the flags are again
      // those from the source.
      const std::uint32_t flags = index->Flags;
      // A failed compilation clears the definition, the name with it.
      const std::string name = plat::FieldToUtf8(index->Name, sizeof index->Name);
      const std::string formula = index->FormulaOrEmpty();
      // Without a market registry the instruments of references are not looked up, so loading
      // needs no market data.
      if (!index->Compile(formula.c_str(), nullptr, theme)) {
        if (error) {
          *error = name + ": " + plat::FieldToUtf8(index->ErrorText, sizeof index->ErrorText) + " at byte " +
                   std::to_string(index->ErrorPos);
        }
        return false;
      }
      index->Flags = flags;
    }
  }
  return true;
}

}  // namespace zenterm
