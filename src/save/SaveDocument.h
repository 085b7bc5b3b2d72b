#pragma once

#include <optional>
#include <string>

#include "save/EncodedText.h"
#include "save/JsonGrammar.h"
#include "save/JsonPath.h"

namespace quillmarch {

// Why the game cannot load a save at all, in words that follow "the save is damaged: ": the
// first place where JSON.parse refuses the text ("a trailing comma at line 1, column 48213
// (company.gameLog[3])"; the game calls the slot corrupt), or a save without a company object
// (the game cannot build the company).
struct SaveDamage {
  std::string what;
  bool refusedByParse;  // JSON.parse refuses it, rather than the game's building of it
};

// A save's text as the game reads it, the one read model every door starts from: the text in
// its stored encoding, checked once by JSON.parse's grammar, and, in the same pass over it, the
// members and elements of its top levels listed for every lookup after (Lookup lists deeper
// containers as they are asked for). The text must outlive the document.
class SaveDocument {
 public:
  explicit SaveDocument(EncodedText text);

  EncodedText Text() const { return text_; }
  const std::optional<JsonFault>& Fault() const { return fault_; }
  // No white space between tokens (JSON.stringify's form).
  bool Compact() const { return compact_; }
  // Why the game cannot load it at all (a grammar fault, no object, no company object); none
  // where every door may read it. Every door asks this first.
  const std::optional<SaveDamage>& Damage() const { return damage_; }

  // Values found by their paths; a text that is no JSON is looked into as well as it can be
  // (the load check names what it finds).
  JsonLookup& Lookup() { return lookup_; }

 private:
  EncodedText text_;
  std::optional<JsonFault> fault_;
  bool compact_ = false;
  JsonLookup lookup_;
  std::optional<SaveDamage> damage_;
};

// SaveDocument's Damage of a text alone.
std::optional<SaveDamage> FindSaveDamage(EncodedText save);

}  // namespace quillmarch
