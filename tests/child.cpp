// SPDX-FileCopyrightText: 2026 the greet authors
// SPDX-License-Identifier: MIT
#include "child.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

Fd &Fd::operator=(Fd &&o) noexcept
{
	if (this != &o) {
		reset();
		fd_ = o.release();
	}
	return *this;
}

int Fd::release()
{
	int fd = fd_;
	fd_ = -1;
	return fd;
}

void Fd::reset()
{
	if (fd_ >= 0)
		close(fd_);
	fd_ = -1;
}

Pipe::Pipe()
{
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		throw std::runtime_error("pipe2");
	r = Fd(fds[0]);
	w = Fd(fds[1]);
}

Fd open_file(const char *path, int flags)
{
	int fd = open(path, flags | O_CLOEXEC);
	if (fd < 0)
		throw std::runtime_error(std::string("open ") + path);
	return Fd(fd);
}

Fd temp_file()
{
	char path[] = "/tmp/greet-test-XXXXXX";
	int fd = mkostemp(path, O_CLOEXEC);
	if (fd < 0)
		throw std::runtime_error("mkostemp");
	unlink(path);
	return Fd(fd);
}

std::string contents(const Fd &file)
{
	std::string s;
	char buf[4096];
	ssize_t n;
	while ((n = pread(file.get(), buf, sizeof buf, off_t(s.size()))) > 0)
		s.append(buf, size_t(n));
	return s;
}

std::string read_bytes(const Fd &fd, size_t n, ms limit)
{
	const auto end = Clock::now() + limit;
	std::string s;
	while (s.size() < n) {
		auto left = std::chrono::duration_cast<ms>(end - Clock::now());
		struct pollfd p = {fd.get(), POLLIN, 0};
		if (left.count() <= 0 || poll(&p, 1, int(left.count()) + 1) <= 0)
			break;
		char buf[4096];
		ssize_t r = read(fd.get(), buf, std::min(sizeof buf, n - s.size()));
		if (r <= 0)
			break;
		s.append(buf, size_t(r));
	}
	return s;
}

std::string read_ready(const Fd &fd)
{
	std::string s;
	struct pollfd p = {fd.get(), POLLIN, 0};
	char buf[4096];
	ssize_t r;
	while (poll(&p, 1, 0) > 0 && (r = read(fd.get(), buf, sizeof buf)) > 0)
		s.append(buf, size_t(r));
	return s;
}

bool stays_silent(const Fd &fd, ms limit)
{
	struct pollfd p = {fd.get(), POLLIN, 0};
	return poll(&p, 1, int(limit.count())) == 0;
}

size_t fill(const Pipe &p, bool leave_nonblocking)
{
	fcntl(p.w.get(), F_SETPIPE_SZ, 4096);
	int flags = fcntl(p.w.get(), F_GETFL);
	fcntl(p.w.get(), F_SETFL, flags | O_NONBLOCK);
	const std::string block(4096, 'x');
	size_t total = 0;
	for (size_t chunk : {block.size(), size_t(1)}) {
		ssize_t n;
		while ((n = write(p.w.get(), block.data(), chunk)) > 0)
			total += size_t(n);
	}
	if (!leave_nonblocking)
		fcntl(p.w.get(), F_SETFL, flags);
	return total;
}

Stamped::Stamped()
{
	int fds[2];
	if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
		throw std::runtime_error("socketpair");
	r = Fd(fds[0]);
	w = Fd(fds[1]);
	const int on = 1;
	if (setsockopt(r.get(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0)
		throw std::runtime_error("SO_TIMESTAMPNS");
}

StampedLine stamped_line(const Fd &r, ms limit)
{
	const auto end = Clock::now() + limit;
	StampedLine line;
	while (line.bytes.size() < kLine.size()) {
		auto left = std::chrono::duration_cast<ms>(end - Clock::now());
		struct pollfd p = {r.get(), POLLIN, 0};
		if (left.count() <= 0 || poll(&p, 1, int(left.count()) + 1) <= 0)
			break;
		char buf[4096];
		alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(struct timespec))];
		struct iovec io = {buf, sizeof buf};
		struct msghdr m = {};
		m.msg_iov = &io;
		m.msg_iovlen = 1;
		m.msg_control = control;
		m.msg_controllen = sizeof control;
		const ssize_t n = recvmsg(r.get(), &m, 0);
		if (n <= 0)
			break;
		line.bytes.append(buf, size_t(n));
		line.at = {};
		for (auto *c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
			if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS)
				continue;
			struct timespec t;
			memcpy(&t, CMSG_DATA(c), sizeof t);
			line.at = Wall::time_point(std::chrono::duration_cast<Wall::duration>(
				std::chrono::seconds(t.tv_sec) +
				std::chrono::nanoseconds(t.tv_nsec)));
		}
		if (line.at == Wall::time_point{})
			throw std::runtime_error("a record without the kernel's stamp");
	}
	return line;
}

// A setting of this run's target, from its environment; empty where it says nothing.
static std::string setting(const char *name)
{
	const char *value = getenv(name);
	return value ? value : "";
}

bool windows_run()
{
	return setting("GREET_PLATFORM") == "windows";
}

std::string linux_dir()
{
	return setting("GREET_LINUX_DIR");
}

std::string linux_processor()
{
	return setting("GREET_LINUX_PROCESSOR");
}

std::string linux_canary()
{
	return setting("GREET_LINUX_CANARY");
}

std::string windows_dir()
{
	return setting("GREET_WINDOWS_DIR");
}

std::string windows_objdump()
{
	return setting("GREET_WINDOWS_OBJDUMP");
}

std::string windows_first()
{
	return setting("GREET_WINDOWS_FIRST");
}

std::string runner()
{
	return setting(windows_run() ? "GREET_WINE" : "GREET_LINUX_RUNNER");
}

std::string missing_platform()
{
	return missing_platform(windows_run());
}

std::string missing_platform(bool windows)
{
	const char *dir = windows ? "GREET_WINDOWS_DIR" : "GREET_LINUX_DIR";
	if (setting(dir).empty())
		return std::string(dir) + " is not set: ctest runs these cases for each target";
	return "";
}

ms start_limit()
{
	return windows_run() ? 60s : 5s;
}

Program program(const std::string &name)
{
	return program(name, windows_run());
}

Program program(const std::string &name, bool windows)
{
	Program p;
	p.env = {"PATH=/usr/bin:/bin"};
	if (!windows) {
		p.argv = {linux_dir() + "/" + name};
		if (!runner().empty())
			p.argv.insert(p.argv.begin(), runner());
		return p;
	}
	const std::string prefix = setting("GREET_WINEPREFIX");
	p.argv = {setting("GREET_WINE"), windows_dir() + "/" + name + ".exe"};
	p.env.push_back("WINEPREFIX=" + prefix);
	p.env.push_back("WINEDEBUG=-all");
	p.env.push_back("HOME=" + prefix);
	p.windows = true;
	return p;
}

// Every process this test process starts carries a mark in its environment, which
// whatever it starts inherits: Wine's programs too, which Wine starts through a fork of
// their own and leaves to init, where killing this process's tree or a child's process
// group does not reach them. A watcher, left to init itself so that neither does that
// reach it, waits for this process to go, however it goes (a case killed by ctest's time
// limit, too), then kills every process with the mark. GREET_RUN, where the environment
// sets it, begins the mark, so that a check can find what a run of its own left.
static void kill_marked(const std::string &entry, ms limit);

static std::string run_mark()
{
	static const std::string mark = [] {
		const char *run = getenv("GREET_RUN");
		std::string m = std::string("GREET_RUN=") + (run ? run : "") + "/" +
				std::to_string(getpid()) + "." +
				std::to_string(Clock::now().time_since_epoch().count());
		int gone[2];
		if (pipe2(gone, O_CLOEXEC) != 0)
			throw std::runtime_error("pipe2");
		const pid_t first = fork();
		if (first < 0)
			throw std::runtime_error("fork");
		if (first == 0) {
			setsid();
			if (fork() != 0)
				_exit(0);
			// The watcher: nothing of ctest's held open, so that its wait for the
			// test's output ends with the test.
			const int null = open("/dev/null", O_RDWR);
			for (int fd = 0; fd < 3; fd++)
				dup2(null, fd);
			close(gone[1]);
			dup2(gone[0], 3);
			close_range(4, ~0U, 0);
			char c;
			while (read(3, &c, 1) < 0 && errno == EINTR) {
			}
			kill_marked(m, 10s);
			_exit(0);
		}
		close(gone[0]);
		(void)gone[1]; // held open, close-on-exec, until this process goes
		waitpid(first, nullptr, 0);
		return m;
	}();
	return mark;
}

Child::Child(const Program &p, const Launch &l)
{
	std::vector<std::string> args = l.prefix;
	args.insert(args.end(), p.argv.begin(), p.argv.end());
	args.insert(args.end(), l.args.begin(), l.args.end());
	std::vector<std::string> env = p.env;
	env.insert(env.end(), l.env.begin(), l.env.end());
	env.push_back(run_mark());
	std::vector<char *> argv, envp;
	for (auto &a : args)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	for (auto &e : env)
		envp.push_back(e.data());
	envp.push_back(nullptr);

	// Each child leads a process group of its own, so that whatever it starts, such as
	// the program that strace runs, goes away with it.
	pid_ = fork();
	if (pid_ < 0)
		throw std::runtime_error("fork");
	if (pid_ > 0) {
		setpgid(pid_, pid_);
		return;
	}

	// In the child: only async-signal-safe calls from here on.
	setpgid(0, 0);
	const int want[3] = {l.in, l.out, l.err};
	for (int fd = 0; fd < 3; fd++) {
		if (want[fd] < 0)
			close(fd);
		else if (want[fd] == fd)
			fcntl(fd, F_SETFD, 0);
		else
			dup2(want[fd], fd);
	}
	close_range(3, ~0U, 0);
	for (int sig = 1; sig < NSIG; sig++)
		(void)std::signal(sig, SIG_DFL);
	for (int sig : l.ignored)
		(void)std::signal(sig, SIG_IGN);
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	execve(argv[0], argv.data(), envp.data());
	_exit(127);
}

Child::~Child()
{
	if (pid_ <= 0)
		return;
	kill(-pid_, SIGKILL);
	if (running())
		waitpid(pid_, &status_, 0);
}

bool Child::running()
{
	if (status_ == -1) {
		int st;
		pid_t r = waitpid(pid_, &st, WNOHANG);
		if (r == pid_)
			status_ = st;
		else if (r < 0)
			status_ = -2;
	}
	return status_ == -1;
}

void Child::signal(int sig) const
{
	kill(pid_, sig);
}

int Child::wait_exit(ms limit)
{
	wait_until(limit, [&] { return !running(); });
	return status_;
}

bool Child::wait_started(const std::string &name, ms limit) const
{
	// Under a runner such as qemu-user, the process has the runner's name, cut to 15 bytes.
	const std::string ran =
		windows_run() ? "" : runner().substr(runner().rfind('/') + 1).substr(0, 15);
	return wait_until(limit, [&] {
		const std::string comm = proc_file(pid_, "comm");
		return comm == name + "\n" || comm == name + ".exe\n" ||
		       (!ran.empty() && comm == ran + "\n");
	});
}

std::string proc_file(pid_t pid, const char *file)
{
	// read(2), not a stream: a process that ends between the open and the read makes
	// the read fail (ESRCH), which a stream would throw.
	std::string s;
	const int fd =
		open(("/proc/" + std::to_string(pid) + "/" + file).c_str(), O_RDONLY | O_CLOEXEC);
	char buf[4096];
	for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
		s.append(buf, size_t(n));
	if (fd >= 0)
		close(fd);
	return s;
}

// The fields of /proc/PID/stat after the command name, which may itself hold spaces:
// the first is the state, field 3 of the file; none if the process is gone.
static std::vector<std::string> stat_fields(pid_t pid)
{
	const std::string stat = proc_file(pid, "stat");
	const size_t close = stat.rfind(')');
	std::vector<std::string> fields;
	if (close == std::string::npos)
		return fields;
	std::istringstream rest(stat.substr(close + 1));
	for (std::string field; rest >> field;)
		fields.push_back(field);
	return fields;
}

static bool has_entry(pid_t pid, const std::string &entry)
{
	const std::string env = proc_file(pid, "environ");
	return env.rfind(entry + '\0', 0) == 0 ||
	       env.find('\0' + entry + '\0') != std::string::npos;
}

// The processes whose environment holds the entry.
static std::vector<pid_t> marked(const std::string &entry)
{
	std::vector<pid_t> found;
	DIR *proc = opendir("/proc");
	// readdir_r is deprecated, and the tests run one thread
	// cppcheck-suppress readdirCalled
	for (struct dirent *e; proc && (e = readdir(proc));) {
		if (!isdigit(static_cast<unsigned char>(e->d_name[0])))
			continue;
		const pid_t pid = pid_t(std::stol(e->d_name));
		if (has_entry(pid, entry))
			found.push_back(pid);
	}
	if (proc)
		closedir(proc);
	return found;
}

static void kill_marked(const std::string &entry, ms limit)
{
	wait_until(
		limit,
		[&] {
			const auto left = marked(entry);
			for (pid_t pid : left)
				kill(pid, SIGKILL);
			return left.empty();
		},
		50ms);
}

// The first process that matches, waited for up to the limit; -1 if none came.
template <class Match> static pid_t find_process(ms limit, Match match)
{
	pid_t found = -1;
	wait_until(limit, [&] {
		DIR *proc = opendir("/proc");
		// readdir_r is deprecated, and the tests run one thread
		// cppcheck-suppress readdirCalled
		for (struct dirent *e; proc && found < 0 && (e = readdir(proc));)
			if (isdigit(static_cast<unsigned char>(e->d_name[0])) &&
			    match(pid_t(std::stol(e->d_name))))
				found = pid_t(std::stol(e->d_name));
		if (proc)
			closedir(proc);
		return found > 0;
	});
	return found;
}

pid_t child_of(pid_t parent, ms limit)
{
	return find_process(limit, [&](pid_t pid) {
		const auto fields = stat_fields(pid);
		return fields.size() > 1 && fields[1] == std::to_string(parent); // field 4, ppid
	});
}

pid_t process_with(const std::string &entry, const std::string &comm, ms limit)
{
	return find_process(limit, [&](pid_t pid) {
		return proc_file(pid, "comm") == comm + "\n" && has_entry(pid, entry);
	});
}

long syscall_of(pid_t pid)
{
	long nr = -1;
	std::istringstream(proc_file(pid, "syscall")) >> nr;
	return nr;
}

bool blocked_in_write(pid_t pid)
{
	// A 32-bit x86 program on this 64-bit kernel makes i386 system calls, whose write is 4.
	char elf[5] = {};
	std::ifstream("/proc/" + std::to_string(pid) + "/exe", std::ios::binary).read(elf, 5);
	const long write = elf[4] == 1 ? 4 : SYS_write;
	return syscall_of(pid) == write;
}

// How much the process's first thread, which runs the program (under qemu and Wine too:
// their own work runs in threads of their own), has run: its time on a processor and
// its time waiting for one, in nanoseconds, and its time slices, as the scheduler counts
// them; empty if it is gone. A thread that nothing wakes keeps every count.
static std::string runs_of(pid_t pid)
{
	return proc_file(pid, ("task/" + std::to_string(pid) + "/schedstat").c_str());
}

testing::AssertionResult stays_idle(pid_t pid, ms over, ms settle)
{
	// Start-up, Wine's above all, runs the thread for a while: measure once it has gone
	// a while without running. One that never rests fails below.
	std::string was = "none";
	wait_until(
		settle,
		[&] {
			const std::string now = runs_of(pid);
			return std::exchange(was, now) == now;
		},
		ms(200));
	const std::string before = runs_of(pid);
	std::this_thread::sleep_for(over);
	const std::string after = runs_of(pid);
	if (before.empty() || after.empty())
		return testing::AssertionFailure() << "process " << pid << " is gone";
	if (before != after) {
		long long run[2][3] = {};
		for (int i = 0; i < 2; i++)
			std::istringstream(i ? after : before) >> run[i][0] >> run[i][1] >>
				run[i][2];
		return testing::AssertionFailure()
		       << "its thread ran " << run[1][2] - run[0][2] << " time slices, for "
		       << run[1][0] - run[0][0] << " ns, in " << over.count()
		       << " ms, where it should wait";
	}
	return testing::AssertionSuccess();
}

std::string output_of(const std::vector<std::string> &argv)
{
	Pipe out;
	Fd null = open_file("/dev/null", O_RDWR);
	Program p{argv, {"PATH=/usr/bin:/bin"}};
	Child c(p, {.in = null.get(), .out = out.w.get(), .err = null.get()});
	out.w.reset();
	std::string s = read_bytes(out.r, size_t(1) << 24, 30s);
	c.wait_exit(30s);
	return s;
}
