#pragma once

// Sends FFmpeg's own messages (warnings and errors) to the log at debug
// level: a damaged game file is reported once by the player, not line by line
// by the libraries. One callback for the whole process, installed once by
// every user of FFmpeg.
void InstallFfmpegLog();
