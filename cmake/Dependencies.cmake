# Every external package, found once for the whole tree.
# Qt's ShaderTools and LinguistTools give the shader and translation build steps.
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Widgets Qml Quick Network WebSockets Multimedia Sql PrintSupport
  Test QuickTest ShaderTools LinguistTools)
find_package(Qt6Keychain REQUIRED)
find_package(Protobuf REQUIRED)
find_package(gRPC CONFIG REQUIRED)
find_package(CapnProto CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Boost REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)

qt_standard_project_setup()
