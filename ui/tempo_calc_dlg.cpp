// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tempo_calc_dlg.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/field_number.h"
#include "platform/cmenu.h"
#include "platform/cwinapp.h"
#include "platform/gdi.h"
#include "platform/helper_program.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "ui/about_dlg.h"
#include "ui/display_name.h"
#include "ui/loop_record.h"
#include "ui/subdivision_dlg.h"

namespace {

constexpr char kHelpPage[] = "c:\\audio\\velmora\\help\\GARNEK_1.0_english.html";

}  // namespace

BEGIN_MESSAGE_MAP(CTempoCalcDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_ABOUT, OnAboutButton)
ON_BN_CLICKED(IDC_COMPUTE_TEMPO, OnComputeTempo)
ON_BN_CLICKED(IDC_COMPUTE_PERIOD, OnComputePeriod)
ON_BN_CLICKED(IDC_HELP_PAGE, OnHelpButton)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

CTempoCalcDlg::CTempoCalcDlg(CWnd* parent)
    : CDialog(IDD, parent), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)) {}

void CTempoCalcDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ROUNDED, m_rounded);
  DDX_Control(pDX, IDC_SHOW_NTH, m_showNth);
  DDX_Control(pDX, IDC_TEMPO, m_tempo);
  DDX_Control(pDX, IDC_PERIOD, m_period);
  DDX_Control(pDX, IDC_BEATS, m_beats);
}

BOOL CTempoCalcDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  if (CMenu* systemMenu = GetSystemMenu(FALSE)) {
    const std::string aboutMenu = platform::LoadResourceString(IDS_ABOUTBOX);
    if (!aboutMenu.empty()) {
      systemMenu->AppendMenu(MF_SEPARATOR);
      systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutMenu.c_str());
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  // The form as it opens: the check boxes, then the period, beats and tempo fields.
  const core::TempoForm defaults;
  m_rounded.SetCheck(defaults.rounded ? BST_CHECKED : BST_UNCHECKED);
  m_showNth.SetCheck(defaults.showSubdivisions ? BST_CHECKED : BST_UNCHECKED);
  m_period.SetWindowText(defaults.periodText);
  m_beats.SetWindowText(defaults.beatsText);
  m_tempo.SetWindowText(defaults.tempoText);

  DragAcceptFiles(TRUE);

  return TRUE;  // the focus goes to the first tab stop, "About"
}

void CTempoCalcDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    ShowAbout();
  } else {
    CDialog::OnSysCommand(id, lParam);
  }
}

void CTempoCalcDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    // Centre the icon in the client rectangle.
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

HCURSOR CTempoCalcDlg::OnQueryDragIcon() {
  return m_hIcon;
}

void CTempoCalcDlg::OnAboutButton() {
  ShowAbout();
}

void CTempoCalcDlg::ShowAbout() {
  CAboutDlg about;
  about.DoModal();
}

core::TempoForm CTempoCalcDlg::ReadForm() const {
  core::TempoForm form;
  form.periodText = m_period.GetWindowText();
  form.beatsText = m_beats.GetWindowText();
  form.tempoText = m_tempo.GetWindowText();
  form.rounded = m_rounded.GetCheck() != BST_UNCHECKED;
  form.showSubdivisions = m_showNth.GetCheck() != BST_UNCHECKED;
  return form;
}

void CTempoCalcDlg::Present(const core::TempoCommandResult& result, CEdit& field,
                            const std::string& text) {
  if (result.status == core::TempoCommandStatus::InvalidData) {
    AfxMessageBox(core::kInvalidDataMessage, MB_ICONSTOP | MB_OK);
    return;
  }
  field.SetWindowText(text);
  if (result.subdivisions) {
    CSubdivisionDlg subdivisions;
    subdivisions.m_period = result.subdivisions->period;
    subdivisions.m_rounded = result.subdivisions->rounded ? 1 : 0;
    subdivisions.DoModal();
  }
}

void CTempoCalcDlg::OnComputeTempo() {
  core::TempoForm form = ReadForm();
  const core::TempoCommandResult result = core::ComputeTempo(form);
  Present(result, m_tempo, form.tempoText);
}

void CTempoCalcDlg::OnComputePeriod() {
  core::TempoForm form = ReadForm();
  const core::TempoCommandResult result = core::ComputePeriod(form);
  Present(result, m_period, form.periodText);
}

void CTempoCalcDlg::OnHelpButton() {
  ShellExecuteA(nullptr, "open", kHelpPage, nullptr, nullptr, SW_SHOWNORMAL);
}

namespace {

// Dropped files are read by the loop tool, in a process of its own: the window links no
// audio library (they would cost every start), and a file that crashes or hangs a
// decoder cannot take the calculator down. A header is read in milliseconds; the time
// allowed is for a cold disk.
constexpr auto kLoopToolTime = std::chrono::seconds(10);
// Of a drop of many files, so many are looked at for a loop.
constexpr std::size_t kMostDroppedFiles = 8;

std::string UnusableMessage(const std::string& path, const std::string& problem) {
  std::string message = platform::LoadResourceString(IDS_FILE_UNUSABLE);
  message.replace(message.find("%1"), 2, DisplayName(path));
  message.replace(message.find("%2"), 2, problem);
  return message;
}

}  // namespace

void CTempoCalcDlg::OnDropFiles(HDROP drop) {
  std::vector<std::string> files;
  std::string folder;
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count && files.size() < kMostDroppedFiles; ++i) {
    std::string file(DragQueryFileA(drop, i, nullptr, 0), '\0');
    DragQueryFileA(drop, i, file.data(), static_cast<UINT>(file.size() + 1));
    // A folder is no loop (the tool would read all it holds).
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
      folder = folder.empty() ? std::move(file) : folder;
    } else {
      files.push_back(std::move(file));
    }
  }
  DragFinish(drop);
  if (files.empty()) {
    if (!folder.empty()) {
      AfxMessageBox(UnusableMessage(folder, platform::LoadResourceString(IDS_DROPPED_FOLDER)));
    }
    return;
  }

  // The first file that is a loop; where none is, the first file's reason.
  std::vector<std::string> arguments{"--json", "--quiet", "--"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  const platform::HelperRun run = platform::RunHelperProgram(
      platform::ProgramBesideThisOne("tremlet-loop"), arguments, kLoopToolTime);
  std::optional<LoopRecord> loop;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::optional<LoopRecord> record = ParseLoopRecord(line);
    if (record && (!loop || (!loop->error.empty() && record->error.empty()))) {
      loop = std::move(record);
    }
  }
  std::string problem;
  if (run.ending == platform::HelperRun::Ending::Missing) {
    problem = platform::LoadResourceString(IDS_LOOP_TOOL_MISSING);
  } else if (run.ending == platform::HelperRun::Ending::TimedOut) {
    problem = platform::LoadResourceString(IDS_LOOP_TOOL_HUNG);
  } else if (!loop) {
    problem = platform::LoadResourceString(IDS_LOOP_TOOL_FAILED);
  } else if (!loop->error.empty()) {
    problem = loop->error;
  } else if (!loop->exact) {
    // The tool says why (an estimate, a file cut short); an older record may not.
    problem = loop->inexactReason.empty() ? platform::LoadResourceString(IDS_LENGTH_ESTIMATED)
                                          : loop->inexactReason;
  }
  if (!problem.empty()) {
    AfxMessageBox(UnusableMessage(loop ? loop->path : files.front(), problem));
    return;
  }
  // Only the form changes, as a user typing would: nothing is computed until a click.
  // Where the file is not cut on the grid its hits follow, the period is the length of its
  // beats on that grid, and a message says which length went in. A count only guessed,
  // with no clear rhythm or another count as likely, is the user's to type.
  const std::optional<double> gridTempo = loop->OffGridTempo();
  const double period = gridTempo ? core::ConvertBeats(*gridTempo, *loop->beats) : loop->seconds;
  m_period.SetWindowText(core::FormatFieldNumberExactly(period));
  if (loop->beats && !loop->ambiguous) {
    m_beats.SetWindowText(core::FormatFieldNumberExactly(*loop->beats));
  }
  if (gridTempo) {
    std::string message = platform::LoadResourceString(IDS_OFF_GRID);
    const std::pair<std::string_view, std::string> values[] = {
        {"%1", DisplayName(loop->path)},
        {"%2", core::FormatFieldNumber(loop->seconds, true)},
        {"%3", core::FormatFieldNumberExactly(*loop->beats)},
        {"%4", core::FormatFieldNumber(*gridTempo, true)},
        {"%5", core::FormatFieldNumber(period, true)},
    };
    for (const auto& [mark, value] : values) {
      for (auto at = message.find(mark); at != std::string::npos;
           at = message.find(mark, at + value.size())) {
        message.replace(at, mark.size(), value);
      }
    }
    AfxMessageBox(message, MB_ICONINFORMATION);
  }
}
