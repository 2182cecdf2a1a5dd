# Read by CTest after the discovered tests. The tests that watch the real
# program on an X server wait for pictures with time limits, which a machine
# busy with the other tests (the sanitizer build above all) can miss: they
# run alone.
set_tests_properties(
  XvfbWindowTest.InitializeFromTheMenuPullABoxWatchARunAndExit
  XvfbWindowTest.ThrowLoopEndsWithAKeyInTheStartingTerminal
  XvfbWindowTest.AWindowDestroyedByAnotherProgramEndsTheProgramWithStatusZero
  XvfbWindowTest.AWindowResizedFarBeyondTheScreenComesBackToItsSize
  XvfbWindowTest.TheWindowsClassIsTheDesktopEntrysStartupWMClass
  PROPERTIES RUN_SERIAL TRUE)
