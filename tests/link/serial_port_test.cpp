#include "link/serial_port.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace tr8::link {
namespace {

using tr8::testing::ScratchDir;

TEST(ChooseDevice, UsbAdaptersFirstThenTheNativePortsAndComTwoFallsBackToComOne) {
    struct Case {
        const char* name;
        std::vector<const char*> present;
        PortDevices named;
        const char* com1;
        const char* com2;
    };
    const std::vector<Case> cases = {
        {"two USB adapters and a modem",
         {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0"},
         {},
         "ttyUSB2",
         "ttyUSB10"},
        {"one USB and one ACM adapter", {"ttyACM1", "ttyUSB0"}, {}, "ttyUSB0", "ttyACM1"},
        {"one adapter and a second native port", {"ttyACM3", "ttyS1"}, {}, "ttyACM3", "ttyS1"},
        {"one adapter only", {"ttyACM3"}, {}, "ttyACM3", "ttyACM3"},
        {"nothing found", {}, {}, "ttyS0", "ttyS0"},
        {"names that only look like adapters",
         {"ttyUSB", "ttyUSBx1", "ttyS0"},
         {},
         "ttyS0",
         "ttyS0"},
        {"devices named on the command line",
         {"ttyUSB0"},
         {"/dev/one", "/dev/two"},
         "/dev/one",
         "/dev/two"},
        {"only COM 1 named", {"ttyUSB0", "ttyUSB1"}, {"/dev/one", ""}, "/dev/one", "ttyUSB1"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        for (const char* name : c.present) dir.Write(name, "");
        const auto expected = [&](const char* device) {
            return device[0] == '/' ? std::string(device) : (dir / device).string();
        };
        EXPECT_EQ(ChooseDevice(0, c.named, dir.path().string()), expected(c.com1)) << c.name;
        EXPECT_EQ(ChooseDevice(1, c.named, dir.path().string()), expected(c.com2)) << c.name;
    }
}

TEST(PortFailureText, NamesTheDeviceAndWhatToDo) {
    const auto text = [](PortError error) {
        return PortFailureText(PortFailure{error, "/dev/ttyUSB0", 0});
    };
    EXPECT_EQ(text(PortError::NotFound).rfind("/dev/ttyUSB0 : ", 0), 0u);
    EXPECT_NE(text(PortError::PermissionDenied).find("groupe dialout"), std::string::npos);
    EXPECT_NE(text(PortError::Busy).find("autre programme"), std::string::npos);
    EXPECT_NE(text(PortError::Lost).find("liaison perdue"), std::string::npos);
    EXPECT_NE(PortFailureText(PortFailure{PortError::Other, "/dev/x", ENODEV}).find("("),
              std::string::npos);
}

}  // namespace
}  // namespace tr8::link
