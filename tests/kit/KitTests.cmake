vurl_test(kit_tests LABEL kit
  SOURCES LooperTest.cpp AlertTest.cpp CommandTest.cpp TypeAheadTest.cpp ViewLayoutTest.cpp PanelTest.cpp FileTest.cpp MessageTest.cpp
  DEPENDS vurl_kit vurl_kit_headless)
