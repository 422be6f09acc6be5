# Which headers of the runtime (src/mirage/) and of the unit MiraCtrl (src/mirage/controls/) are
# public: installed, for applications to include. The others are the runtime's own.
set(MIRAGE_PUBLIC_HEADERS
  base/ByteOrder.h base/Events.h base/Exceptions.h base/FileIO.h base/Messages.h
  base/Keys.h base/MulDiv.h base/Persistent.h base/TypInfo.h base/Unicode.h
  core/Clipboard.h core/Component.h core/Control.h core/Forms.h core/GraphicControl.h
  core/InputRouter.h core/Mouse.h core/Scaling.h core/SizeConstraints.h core/Timer.h
  core/WinControl.h
  display/Backend.h display/EventScript.h display/FormWatcher.h display/HeadlessBackend.h
  display/SdlBackend.h
  graphics/Bitmap.h graphics/Bmp.h graphics/Brush.h graphics/Canvas.h graphics/Colors.h
  graphics/DeviceContext.h graphics/Font.h graphics/Pen.h graphics/Png.h graphics/RasterOp.h
  graphics/Surface.h graphics/Text.h graphics/Types.h
  packages/Modules.h packages/PackageInfo.h packages/Packages.h packages/Palette.h
  packages/ResFormat.h packages/Resources.h packages/SysInit.h
  stdctrls/ButtonModel.h stdctrls/Edit.h stdctrls/Image.h stdctrls/Label.h stdctrls/Panel.h stdctrls/Picture.h
  stdctrls/Shape.h stdctrls/SpeedButton.h
  streaming/BinaryForm.h streaming/FormReader.h streaming/FormWriter.h streaming/ObjectTree.h
  streaming/Streaming.h streaming/TextForm.h)
# Not installed, and included only by the files of their own folder and by the tests of that
# folder (tests/mirage/<folder>/, which test such a part on its own):
set(MIRAGE_PRIVATE_HEADERS
  graphics/GlyphCache.h graphics/RasterKernels.h graphics/RasterKernelsImpl.h
  graphics/PixelFill.h graphics/ScanConvert.h
  packages/ByteReader.h packages/ElfImage.h packages/ModuleAccess.h
  streaming/FormApplier.h streaming/FormPlan.h streaming/FormReadErrors.h streaming/FormScope.h
  streaming/FormValidator.h streaming/Parser.h streaming/RollbackJournal.h streaming/StreamUtil.h)
# Not installed, and shared by the folders of the runtime only:
set(MIRAGE_RUNTIME_HEADERS base/TokenText.h)
set(MIRAGE_PUBLIC_CONTROLS_HEADERS
  CopyMode.h MiraCtrl.h MiraSpeedBtn.h MirageButton.h MirageLabel.h)

