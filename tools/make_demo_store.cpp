// Makes a local-storage store holding the demo save in slot 1 and the auto slot, so the
// editor can be tried without the game.
#include <cstdio>
#include <iostream>

#include "StoreWriter.h"
#include "encoding/ConvertText.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quillmarch-demo-store SAVE.json OUT.localstorage\n";
    return 2;
  }
  try {
    const std::string text = quillmarch::ReadSaveJson(argv[1]);
    if (text.empty()) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const std::string save = quillmarch::ConvertText(text, "UTF-8", "UTF-16LE");
    std::remove(argv[2]);
    quillmarch::CreateStore(argv[2], {{"slot_1", save}, {"slot_auto", save}});
  } catch (const std::exception& failure) {
    std::cerr << "quillmarch-demo-store: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
