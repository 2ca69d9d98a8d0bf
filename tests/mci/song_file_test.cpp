// The look the song devices take at a file before the decoder: what each
// kind of hostile or harmless file gets from it, and that a file it refuses
// never reaches the decoder. The hostile files live in a scratch folder; the
// look reads at most its few first bytes, and the FIFO has a reader and a
// writer of the test's own, so that a look that blocked would be freed
// rather than hang the suite.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "platform/clock.h"
#include "platform/file_limits.h"
#include "platform/mci/song_file.h"
#include "platform/mci_trace.h"
#include "song_writer.h"
#include "support/scratch_folder.h"
#include "win32.h"

namespace {

using platform::SongContent;
using platform::SongDeviceType;

// Descriptors this process has open.
int OpenDescriptors() {
  int count = 0;
  for (int fd = 0; fd < 4096; ++fd) count += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
  return count;
}

class SongFileLook : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::ClockUseVirtual(1000000);
    ASSERT_TRUE(demo_songs::WriteWav(scratch_.Host("tone.wav"), demo_songs::Chimes(0.5, 22050, 0.25), 22050));
    ASSERT_TRUE(demo_songs::WriteMidi(scratch_.Host("tune.mid"), demo_songs::Scale(2), 250000, {0}));
    Bytes("empty.mid", "");
    Bytes("noise.mid", std::string("\x00\xEF\xDE\xCD\xBC\xAB\x9A\x89\x78\x67\x56\x45\x34\x23\x12\x01", 16));
    Bytes("header-only.mid", "MThd");  // the mark, then nothing a song needs
    // The start of a tagless MP3, and the same with the reserved bitrate 15.
    Bytes("frame.mp3", std::string("\xFF\xFB\x90\x64", 4) + std::string(400, '\0'));
    Bytes("reserved.mp3", std::string("\xFF\xFB\xF0\x64", 4) + std::string(400, '\0'));
    Bytes("riff-avi.wav", std::string("RIFF\x10\x00\x00\x00" "AVI LIST", 16));
    scratch_.MakeFolder("folder.wav");
    ASSERT_EQ(mkfifo(scratch_.Host("fifo.mid").c_str(), 0600), 0);
    // Holding both ends lets even a blocking open of the FIFO return.
    fifo_ = open(scratch_.Host("fifo.mid").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo_, 0);
    ASSERT_EQ(symlink("/dev/zero", scratch_.Host("zero.mid").c_str()), 0);
    // Sparse: the size is only set, nothing is written.
    Sparse("huge.mid", platform::kMaxSongFileBytes + 1);
    Sparse("huge-with-mark.mid", platform::kMaxSongFileBytes + 1, "MThd");
    ASSERT_EQ(symlink(scratch_.Host("tone.wav").c_str(), scratch_.Host("linked.wav").c_str()), 0);
  }
  void TearDown() override {
    if (fifo_ >= 0) close(fifo_);
  }

  void Bytes(const std::string& name, const std::string& content) { scratch_.Write(name, content); }

  void Sparse(const std::string& name, uint64_t size, const std::string& start = "") {
    Bytes(name, start);
    ASSERT_EQ(truncate(scratch_.Host(name).c_str(), static_cast<off_t>(size)), 0);
  }

  // The look at `name`, in a thread of its own: a look that blocked would be
  // freed by a write to the FIFO and reported as a failure.
  MCIERROR Look(const std::string& name, SongDeviceType type, SongContent* content, uint64_t* bytes) {
    std::string path = scratch_.Host(name);
    auto look = std::async(std::launch::async, [path, type, content, bytes] {
      int fd = -1;
      MCIERROR error = platform::OpenSongFile(path, type, &fd, bytes, content);
      if (fd >= 0) close(fd);
      return error;
    });
    if (look.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << name << ": the look blocked";
      (void)!write(fifo_, "................", 16);
    }
    return look.get();
  }

  ScratchFolder scratch_;
  int fifo_ = -1;
};

TEST_F(SongFileLook, WhatEachFileGets) {
  const SongDeviceType kWave = SongDeviceType::kWaveAudio, kSeq = SongDeviceType::kSequencer,
                       kMpeg = SongDeviceType::kMpegVideo;
  struct Case {
    const char* name;
    SongDeviceType type;
    MCIERROR error;
    SongContent content;  // when the look passes it
  };
  const Case cases[] = {
      {"tone.wav", kWave, 0, SongContent::kWave},
      {"tone.wav", kMpeg, 0, SongContent::kWave},
      {"tone.wav", kSeq, MCIERR_INVALID_FILE, SongContent::kUnknown},  // a wave file named for the sequencer
      {"linked.wav", kWave, 0, SongContent::kWave},  // a link to a song is the song
      {"tune.mid", kSeq, 0, SongContent::kMidi},
      {"tune.mid", kMpeg, 0, SongContent::kMidi},
      {"tune.mid", kWave, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"header-only.mid", kSeq, 0, SongContent::kMidi},  // the decoder's to refuse: it reads MIDI cheaply
      {"frame.mp3", kMpeg, 0, SongContent::kMpeg},
      {"reserved.mp3", kMpeg, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"riff-avi.wav", kWave, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"riff-avi.wav", kMpeg, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"empty.mid", kSeq, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"empty.mid", kMpeg, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"noise.mid", kMpeg, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"folder.wav", kMpeg, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"fifo.mid", kMpeg, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"zero.mid", kMpeg, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"huge.mid", kMpeg, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"huge-with-mark.mid", kSeq, MCIERR_INVALID_FILE, SongContent::kUnknown},
      {"missing.mid", kMpeg, MCIERR_FILE_NOT_FOUND, SongContent::kUnknown},
      {"tone.wav/inside.mid", kMpeg, MCIERR_FILE_NOT_FOUND, SongContent::kUnknown},
  };
  int descriptors = OpenDescriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " for device type " + std::to_string(static_cast<int>(c.type)));
    SongContent content = SongContent::kUnknown;
    uint64_t bytes = 0;
    EXPECT_EQ(Look(c.name, c.type, &content, &bytes), c.error);
    if (c.error == 0) {
      EXPECT_EQ(content, c.content);
      struct stat info;
      ASSERT_EQ(stat(scratch_.Host(c.name).c_str(), &info), 0);
      EXPECT_EQ(bytes, static_cast<uint64_t>(info.st_size));
    }
  }
  EXPECT_EQ(OpenDescriptors(), descriptors) << "a look left a descriptor open";
}

// Through mciSendCommandA: a file the look refuses costs no hand-over to the
// decoder, whichever device it is opened on; the songs still open.
TEST_F(SongFileLook, RefusedFilesNeverReachTheDecoder) {
  const char* refused[] = {"empty.mid", "noise.mid", "folder.wav", "fifo.mid",
                           "zero.mid",  "huge.mid",  "huge-with-mark.mid", "riff-avi.wav"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    std::string path = scratch_.Windows(name);
    for (const char* type : {static_cast<const char*>(nullptr), "MPEGVideo"}) {
      MCI_OPEN_PARMSA open = {};
      open.lpstrElementName = path.c_str();
      open.lpstrDeviceType = type;
      uint64_t before = platform::MciDecoderLoads();
      DWORD flags = MCI_OPEN_ELEMENT | (type != nullptr ? MCI_OPEN_TYPE : 0);
      EXPECT_NE(mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open)), 0u);
      EXPECT_EQ(platform::MciDecoderLoads(), before) << (type != nullptr ? type : "by its extension");
    }
  }
  for (const char* name : {"tone.wav", "tune.mid"}) {
    std::string path = scratch_.Windows(name);
    MCI_OPEN_PARMSA open = {};
    open.lpstrElementName = path.c_str();
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)), 0u) << name;
    EXPECT_EQ(mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, 0), 0u);
  }
}

}  // namespace
