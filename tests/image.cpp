// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
// The executables as a loader sees them: self-contained, and on Windows a console
// image that imports only what the program calls of KERNEL32.

#include "child.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Image = Greet;

std::string linux_exe(const char *name)
{
	return linux_dir() + "/" + name;
}

std::string setting(const char *name)
{
	const char *value = getenv(name);
	return value ? value : "";
}

// A file's bytes, whole.
std::string bytes_of(const std::string &path)
{
	Fd fd = open_file(path.c_str(), O_RDONLY);
	std::string all;
	char block[4096];
	for (ssize_t n; (n = read(fd.get(), block, sizeof block)) > 0;)
		all.append(block, size_t(n));
	return all;
}

// The value a header defines a name as (`#define NAME VALUE`, decimal or 0x hex), or -1:
// a machine's number, as the platform's own header gives it.
long defined_as(const std::string &header, const std::string &name)
{
	std::ifstream in(header);
	const std::regex define("^#define\\s+" + name + "\\s+((0x)?[0-9a-fA-F]+)\\b");
	std::smatch m;
	for (std::string line; std::getline(in, line);)
		if (std::regex_search(line, m, define))
			return std::stol(m[1], nullptr, 0);
	return -1;
}

// A little- or big-endian number of SIZE bytes at OFFSET.
unsigned long number_at(const std::string &bytes, size_t offset, size_t size, bool big = false)
{
	unsigned long value = 0;
	for (size_t i = 0; i < size && offset + i < bytes.size(); ++i) {
		const size_t shift = 8 * (big ? size - 1 - i : i);
		value |= (unsigned long)(uint8_t(bytes[offset + i])) << shift;
	}
	return value;
}

// Each program is of its row's machine (ELF), as the C library's elf.h numbers it: the
// e_machine of its header, in the byte order its e_ident says.
TEST_F(Image, LinuxProgramsAreOfTheirMachine)
{
	const std::string machine = setting("GREET_LINUX_MACHINE"), header = setting("GREET_ELF_H");
	const long wanted = defined_as(header, machine);
	ASSERT_GE(wanted, 0) << header << " defines no " << machine << " (the row's ELF)";
	for (const char *name : {"greet", "greet-quick"}) {
		const std::string elf = bytes_of(linux_exe(name));
		ASSERT_EQ(elf.compare(0, 4, "\177ELF"), 0) << name << " is no ELF file";
		EXPECT_EQ(long(number_at(elf, 18, 2, elf[5] == 2)), wanted)
			<< name << " is not of " << machine;
	}
}

TEST_F(Image, LinuxProgramsNeedNoSharedLibrary)
{
	for (const char *name : {"greet", "greet-quick"}) {
		const std::string exe = linux_exe(name);
		const std::string headers = output_of({GREET_READELF, "-lW", exe});
		ASSERT_NE(headers.find("LOAD"), std::string::npos) << "readelf failed on " << exe;
		EXPECT_EQ(headers.find("INTERP"), std::string::npos)
			<< name << " asks for a loader";
		const std::string dynamic = output_of({GREET_READELF, "-dW", exe});
		EXPECT_EQ(dynamic.find("(NEEDED)"), std::string::npos) << name << ":\n" << dynamic;
	}
}

TEST_F(Image, LinuxProgramIsHardened)
{
	const std::string elf = output_of({GREET_READELF, "-hldW", linux_exe("greet")});
	ASSERT_NE(elf.find("LOAD"), std::string::npos) << "readelf failed";
	EXPECT_TRUE(std::regex_search(elf, std::regex("Type: +DYN ")))
		<< "not position-independent";
	EXPECT_NE(elf.find("GNU_RELRO"), std::string::npos) << "no RELRO";
	EXPECT_TRUE(std::regex_search(
		elf, std::regex("\\(FLAGS\\) +BIND_NOW|\\(FLAGS_1\\) +Flags: NOW")))
		<< "lazy binding";
	EXPECT_EQ(elf.find("TEXTREL"), std::string::npos) << "relocations in text";
	EXPECT_TRUE(std::regex_search(elf, std::regex("GNU_STACK( +0x[0-9a-f]+){5} +RW +")))
		<< "executable stack";
	EXPECT_FALSE(std::regex_search(elf, std::regex("LOAD( +0x[0-9a-f]+){5} +RWE")))
		<< "a segment both writable and executable";
	// The stack protector, as greet's code is built (canary.cpp): a frame that holds an
	// array gets a check that calls the compiler's failure routine, __stack_chk_fail, on
	// every target (GCC's __stack_chk_fail_local on i686: a local one, which its
	// position-independent code calls without the GOT). The linked program keeps its
	// relocations: one of them, within the function, is the call.
	const std::string canary = linux_canary();
	const std::string symbols = output_of({GREET_READELF, "-sW", canary});
	std::smatch m;
	ASSERT_TRUE(std::regex_search(
		symbols, m, std::regex(": ([0-9a-f]+) +([0-9]+) FUNC [^\n]* greet_canary_probe\n")))
		<< "readelf found no greet_canary_probe in " << canary << "\n"
		<< symbols;
	// (the lowest bit of an ARM Thumb function's address says it is Thumb code)
	const unsigned long start = std::stoul(m[1], nullptr, 16) & ~1ul;
	const unsigned long end = start + std::stoul(m[2]);
	const std::string relocations = output_of({GREET_READELF, "-rW", canary});
	ASSERT_NE(relocations.find("Relocation section '.rel"), std::string::npos)
		<< canary << " keeps no relocations (--emit-relocs)";
	const std::regex call("(^|\n)([0-9a-f]+) +[0-9a-f]+ +R_[0-9A-Z_]+ +[0-9a-f]+ "
			      "+__stack_chk_fail(_local)?\\b");
	bool checked = false;
	for (auto i = std::sregex_iterator(relocations.begin(), relocations.end(), call);
	     i != std::sregex_iterator(); ++i) {
		const unsigned long at = std::stoul((*i)[2], nullptr, 16);
		checked = checked || (at >= start && at < end);
	}
	EXPECT_TRUE(checked) << "built without the stack protector (-fstack-protector-strong): "
			     << "greet_canary_probe of " << canary << " calls no __stack_chk_fail\n"
			     << relocations;
}

// greet says which build it is in its ELF package note: the generic one of this version
// and its processor, which the .tar.gz and the image carry (a .deb's and an .rpm's the
// packages' checks read). The note lies in the first page of the file, which a core dump
// keeps of each program it maps, and a NOTE segment points at it, as readers of a core
// dump look for it.
TEST_F(Image, LinuxProgramSaysWhichBuildItIs)
{
	const std::string exe = linux_exe("greet");
	const std::string notes = output_of({GREET_READELF, "-n", exe});
	std::smatch m;
	ASSERT_TRUE(std::regex_search(notes, m,
				      std::regex("\n +FDO +0x[0-9a-f]+\\s+FDO_PACKAGING_METADATA\n"
						 " +Packaging Metadata: (.*[^ ]) *\n")))
		<< "no package note:\n"
		<< notes;
	const std::string generic =
		"{\"type\":\"generic\",\"name\":\"greet\",\"version\":\"" GREET_VERSION
		"\",\"architecture\":\"" +
		linux_processor() + "\"}";
	EXPECT_EQ(m[1], generic);

	const std::string elf = output_of({GREET_READELF, "-lSW", exe});
	ASSERT_TRUE(std::regex_search(
		elf, m,
		std::regex("\\] \\.note\\.package +NOTE +[0-9a-f]+ ([0-9a-f]+) ([0-9a-f]+) ")))
		<< elf;
	const unsigned long end = std::stoul(m[1], nullptr, 16) + std::stoul(m[2], nullptr, 16);
	EXPECT_LE(end, 4096u) << "the note ends past the first page:\n" << elf;
	ASSERT_TRUE(std::regex_search(
		elf, m, std::regex("\n +LOAD +0x([0-9a-f]+) (?:\\S+ ){2}0x([0-9a-f]+) ")))
		<< elf;
	EXPECT_TRUE(std::stoul(m[1], nullptr, 16) == 0 && std::stoul(m[2], nullptr, 16) >= end)
		<< "the first LOAD does not map the note from the file's start:\n"
		<< elf;
	// the program headers in order, then which sections each segment holds
	std::vector<std::string> types;
	const std::regex header("^ +([A-Z_]+) +0x"), holds("^ +([0-9]+) +(.*)$");
	std::istringstream lines(elf.substr(elf.find("Program Headers:")));
	bool mapping = false, pointed = false;
	for (std::string line; std::getline(lines, line);) {
		if (line.find("Section to Segment mapping") != std::string::npos)
			mapping = true;
		else if (!mapping && std::regex_search(line, m, header))
			types.push_back(m[1]);
		else if (mapping && std::regex_search(line, m, holds) &&
			 std::stoul(m[1]) < types.size() && types[std::stoul(m[1])] == "NOTE" &&
			 (m[2].str() + " ").find(".note.package ") != std::string::npos)
			pointed = true;
	}
	EXPECT_TRUE(pointed) << "no NOTE segment holds the note:\n" << elf;
}

// The five calls greet.exe makes of KERNEL32, and nothing else.
const std::set<std::string> kernel32_calls = {"GetStdHandle", "QueryPerformanceCounter",
					      "QueryPerformanceFrequency", "Sleep", "WriteFile"};

// Each DLL the image imports, with the functions it asks of it.
using Imports = std::map<std::string, std::set<std::string>>;
Imports imports(const std::string &dump)
{
	Imports found;
	std::istringstream lines(dump);
	const std::regex dll("^\\s*DLL Name: (\\S+)"),
		function("^\\s*([0-9a-f]+\\s+)?[0-9]+\\s+([\\w@]+)$");
	std::set<std::string> *into = nullptr;
	std::smatch m;
	for (std::string line; std::getline(lines, line);) {
		if (std::regex_search(line, m, dll))
			into = &found[m[1]];
		else if (line.empty())
			into = nullptr;
		else if (into && std::regex_search(line, m, function))
			into->insert(m[2]);
	}
	return found;
}

// Each section of a PE image with its characteristics, from the section table as the
// loader reads it: the file offset of the PE header at 0x3c, the number of sections and
// the optional header's size in the file header, then 40 bytes a section.
std::vector<std::pair<std::string, uint32_t>> pe_sections(const std::string &exe)
{
	Fd fd = open_file(exe.c_str(), O_RDONLY);
	std::string image;
	char block[4096];
	for (ssize_t n; (n = read(fd.get(), block, sizeof block)) > 0;)
		image.append(block, size_t(n));
	auto at = [&](size_t offset, size_t size) {
		uint32_t value = 0;
		for (size_t i = 0; i < size && offset + i < image.size(); ++i)
			value |= uint32_t(uint8_t(image[offset + i])) << (8 * i);
		return value;
	};
	std::vector<std::pair<std::string, uint32_t>> found;
	const size_t pe = at(0x3c, 4);
	if (image.compare(0, 2, "MZ") != 0 || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
		return found;
	const size_t count = at(pe + 6, 2), table = pe + 24 + at(pe + 20, 2);
	for (size_t i = 0; i < count && table + 40 * (i + 1) <= image.size(); ++i) {
		const std::string name = image.substr(table + 40 * i, 8);
		found.emplace_back(name.substr(0, name.find('\0')), at(table + 40 * i + 36, 4));
	}
	return found;
}

// The first Windows that ran each machine at all, as Microsoft's release history gives
// it (NT 3.1 on x86, XP x64 Edition and Server 2003 on x86-64, Windows 10 on ARM64),
// by winnt.h's name of the machine, as MAJOR * 100 + MINOR: no image may ask for less.
// A new processor is a line here.
const std::map<std::string, int> first_windows = {
	{"IMAGE_FILE_MACHINE_I386", 310},
	{"IMAGE_FILE_MACHINE_AMD64", 502},
	{"IMAGE_FILE_MACHINE_ARM64", 1000},
};

// No C runtime: the loader starts the program's own code, which asks KERNEL32 for
// the five calls it makes and nothing else; nothing runs before it (no TLS callbacks).
TEST_F(Image, WindowsProgramsAreConsoleImagesOfKernel32Only)
{
	for (const char *name : {"greet.exe", "greet-quick.exe"}) {
		SCOPED_TRACE(name);
		const std::string exe = windows_dir() + "/" + name;
		const std::string dump = output_of({windows_objdump(), "-p", exe});
		std::smatch m;
		ASSERT_TRUE(std::regex_search(dump, m, std::regex("file format (\\S+)\n"))) << dump;
		// the machine of its row (PE), by the number winnt.h gives it, in the header
		// that the offset at 0x3c points to; 64-bit where its optional header is PE32+
		const std::string machine = setting("GREET_WINDOWS_MACHINE"),
				  header = setting("GREET_WINNT_H"), image = bytes_of(exe);
		ASSERT_EQ(first_windows.count(machine), 1u)
			<< "no first Windows is known of " << machine << " (the row's PE)";
		ASSERT_GE(defined_as(header, machine), 0) << header << " defines no " << machine;
		const size_t pe = number_at(image, 0x3c, 4);
		ASSERT_EQ(image.compare(pe, 4, std::string("PE\0\0", 4)), 0) << "no PE header";
		EXPECT_EQ(long(number_at(image, pe + 4, 2)), defined_as(header, machine))
			<< "not an image of " << machine;
		const bool wide = number_at(image, pe + 24, 2) == 0x20b;
		// the oldest Windows it runs on, for the loader and the system, as its row
		// gives it and its README promises, and one that ran its processor
		std::smatch first;
		const std::string version = windows_first();
		ASSERT_TRUE(std::regex_match(version, first, std::regex("([0-9]+)\\.([0-9]+)")))
			<< "GREET_WINDOWS_FIRST is not MAJOR.MINOR: " << version;
		const std::string major = first[1], minor = first[2];
		EXPECT_GE(std::stoi(major) * 100 + std::stoi(minor), first_windows.at(machine))
			<< "it asks for Windows " << version << ", which never ran a " << machine
			<< " image";
		EXPECT_TRUE(std::regex_search(
			dump, std::regex("\nSubsystem\\s+00000003\\s+\\(Windows CUI\\)")));
		for (const std::string &field :
		     {"MajorOSystemVersion\\s+" + major, "MinorOSystemVersion\\s+" + minor,
		      "MajorSubsystemVersion\\s+" + major, "MinorSubsystemVersion\\s+" + minor})
			EXPECT_TRUE(std::regex_search(dump, std::regex("\n" + field + "\n")))
				<< "not " << field;

		EXPECT_EQ(imports(dump), (Imports{{"KERNEL32.dll", kernel32_calls}}));
		EXPECT_TRUE(std::regex_search(
			dump, std::regex("\nEntry 9 0+ 0+ Thread Storage Directory")))
			<< "a TLS directory, whose callbacks would run before main";

		ASSERT_TRUE(std::regex_search(
			dump, m, std::regex("\nDllCharacteristics\\s+([0-9a-fA-F]+)")));
		const unsigned long flags = std::stoul(m[1], nullptr, 16);
		EXPECT_TRUE(flags & 0x0040) << "no DYNAMIC_BASE (ASLR)";
		// Windows moves an image only by applying its base relocations: with none, it
		// loads the image at its preferred base whatever DYNAMIC_BASE says.
		EXPECT_FALSE(std::regex_search(
			dump, std::regex("\nEntry 5 0+ 0+ Base Relocation Directory")))
			<< "no base relocations, so no ASLR";
		EXPECT_TRUE(flags & 0x0100) << "no NX_COMPAT (DEP)";
		EXPECT_TRUE(!wide || (flags & 0x0020)) << "no HIGH_ENTROPY_VA (ASLR above 4 GiB)";

		// code (IMAGE_SCN_CNT_CODE) or executable (IMAGE_SCN_MEM_EXECUTE), never writable
		// (IMAGE_SCN_MEM_WRITE)
		int code = 0;
		for (const auto &[section, characteristics] : pe_sections(exe)) {
			if (!(characteristics & 0x20000020))
				continue;
			++code;
			EXPECT_FALSE(characteristics & 0x80000000)
				<< section << " is writable and executable";
		}
		EXPECT_GT(code, 0) << "no code section found in " << exe;
	}
}

// A section's bytes as the image holds them, by the section table (see pe_sections):
// the virtual size at 8, the size in the file at 16, where in the file at 20.
std::string pe_section(const std::string &exe, const std::string &wanted)
{
	Fd fd = open_file(exe.c_str(), O_RDONLY);
	std::string image;
	char block[4096];
	for (ssize_t n; (n = read(fd.get(), block, sizeof block)) > 0;)
		image.append(block, size_t(n));
	auto at = [&](size_t offset) {
		uint32_t value = 0;
		for (size_t i = 0; i < 4 && offset + i < image.size(); ++i)
			value |= uint32_t(uint8_t(image[offset + i])) << (8 * i);
		return value;
	};
	const size_t pe = at(0x3c);
	if (image.size() < 64 || image.compare(0, 2, "MZ") != 0 ||
	    image.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
		return "";
	const size_t count = at(pe + 6) & 0xffff, table = pe + 24 + (at(pe + 20) & 0xffff);
	for (size_t i = 0; i < count && table + 40 * (i + 1) <= image.size(); ++i) {
		const size_t entry = table + 40 * i;
		const std::string name = image.substr(entry, 8);
		if (name.substr(0, name.find('\0')) != wanted)
			continue;
		const size_t size = std::min(at(entry + 8), at(entry + 16)),
			     offset = at(entry + 20);
		return offset + size <= image.size() ? image.substr(offset, size) : "";
	}
	return "";
}

// The program that the fault cases run is the shipped code: greet-on-stand-in.exe is
// greet's own object file linked against the stand-in for KERNEL32, and the two
// images' code is the same to the byte (the import table sits where it does in
// greet.exe). It takes the five calls from the stand-in alone, which takes its own from
// KERNEL32 alone.
TEST_F(Image, WindowsStandInProgramIsTheShippedCode)
{
	const std::string shipped = windows_dir() + "/greet.exe",
			  twin = windows_dir() + "/greet-on-stand-in.exe",
			  stand_in = windows_dir() + "/kernel32-stand-in.dll";
	const std::string code = pe_section(shipped, ".text");
	ASSERT_FALSE(code.empty()) << "no code in " << shipped;
	EXPECT_TRUE(pe_section(twin, ".text") == code)
		<< twin << " has other code than " << shipped;

	// x86 keeps the stdcall decoration of the stand-in's names
	auto undecorated = [](std::map<std::string, std::set<std::string>> found) {
		for (auto &[dll, functions] : found) {
			std::set<std::string> plain;
			for (const std::string &f : functions)
				plain.insert(f.substr(0, f.find('@')));
			functions = plain;
		}
		return found;
	};
	EXPECT_EQ(undecorated(imports(output_of({windows_objdump(), "-p", twin}))),
		  (Imports{{"kernel32-stand-in.dll", kernel32_calls}}));
	const auto own = imports(output_of({windows_objdump(), "-p", stand_in}));
	ASSERT_EQ(own.size(), 1u) << stand_in << " imports from other DLLs too, or objdump failed";
	EXPECT_EQ(own.begin()->first, "KERNEL32.dll");
}

// greet.exe carries its version details, as a resource.
TEST_F(Image, WindowsProgramHasVersionDetails)
{
	const std::string exe = windows_dir() + "/greet.exe";
	const std::string dump = output_of({windows_objdump(), "-p", exe});
	ASSERT_NE(dump.find("file format "), std::string::npos) << dump;
	EXPECT_FALSE(std::regex_search(dump, std::regex("\nEntry 2 0+ 0+ Resource Directory")))
		<< "no resources";
}

// greet.exe tells Windows its version, as Explorer's Properties and installers read it:
// the test driver asks the system's version API, under Wine.
TEST_F(Image, WindowsProgramCarriesTheProjectsVersion)
{
	const std::string exe = windows_dir() + "/greet.exe";
	Program driver = program("greet-driver");
	driver.argv.insert(driver.argv.end(), {"version", "Z:" + exe});
	Fd null = open_file("/dev/null", O_RDWR);
	Pipe report;
	Child c(driver, {.in = null.get(), .out = null.get(), .err = report.w.get()});
	report.w.reset();
	EXPECT_EQ(read_bytes(report.r, 4096, start_limit()),
		  "version " GREET_VERSION ".0 " GREET_VERSION " " GREET_VERSION " greet\n");
}

} // namespace
