vurl_test(kit_tests LABEL kit
  SOURCES LooperTest.cpp AlertTest.cpp CommandTest.cpp TypeAheadTest.cpp ViewLayoutTest.cpp PanelTest.cpp FileTest.cpp MessageTest.cpp
  DEPENDS vurl_kit vurl_kit_headless)

# The text support on its own, as the command-line tools link it.
vurl_test(kit_text_tests LABEL kit
  SOURCES SafeTextTest.cpp
  DEPENDS vurl_kit_support)
