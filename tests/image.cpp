// The executables as a loader sees them: self-contained, and on Windows a
// 32-bit console image that imports only the system's own DLLs.

#include "child.h"

#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{

using Image = Greet;

TEST_F(Image, LinuxProgramsNeedNoSharedLibrary)
{
	linux_only("checks the Linux executables");
	for (const char *name : {"greet", "greet-quick"}) {
		const std::string exe = std::string(GREET_LINUX_DIR) + "/" + name;
		const std::string headers = output_of({"/usr/bin/readelf", "-lW", exe});
		ASSERT_NE(headers.find("LOAD"), std::string::npos) << "readelf failed on " << exe;
		EXPECT_EQ(headers.find("INTERP"), std::string::npos)
			<< name << " asks for a loader";
		const std::string dynamic = output_of({"/usr/bin/readelf", "-dW", exe});
		EXPECT_EQ(dynamic.find("(NEEDED)"), std::string::npos) << name << ":\n" << dynamic;
	}
}

TEST_F(Image, WindowsProgramsAre32BitConsoleImagesOfSystemDllsOnly)
{
	if (!windows_run())
		GTEST_SKIP() << "checks the Windows executables";
	if (access(GREET_MINGW_OBJDUMP, X_OK) != 0)
		GTEST_SKIP() << "i686-w64-mingw32-objdump is not installed";
	for (const char *name : {"greet.exe", "greet-quick.exe"}) {
		SCOPED_TRACE(name);
		const std::string dump = output_of(
			{GREET_MINGW_OBJDUMP, "-p", std::string(GREET_WINDOWS_DIR) + "/" + name});
		EXPECT_NE(dump.find("file format pei-i386"), std::string::npos) << dump;
		EXPECT_TRUE(std::regex_search(
			dump, std::regex("\nSubsystem\\s+00000003\\s+\\(Windows CUI\\)")));

		std::set<std::string> dlls;
		const std::regex dll("DLL Name: (\\S+)");
		for (auto m = std::sregex_iterator(dump.begin(), dump.end(), dll);
		     m != std::sregex_iterator(); ++m)
			dlls.insert((*m)[1]);
		EXPECT_EQ(dlls, (std::set<std::string>{"KERNEL32.dll", "msvcrt.dll"}));

		std::smatch m;
		ASSERT_TRUE(std::regex_search(
			dump, m, std::regex("\nDllCharacteristics\\s+([0-9a-fA-F]+)")));
		const unsigned long flags = std::stoul(m[1], nullptr, 16);
		EXPECT_TRUE(flags & 0x0040) << "no DYNAMIC_BASE (ASLR)";
		EXPECT_TRUE(flags & 0x0100) << "no NX_COMPAT (DEP)";
	}
}

} // namespace
