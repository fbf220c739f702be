/*
 * Checks that the labels used for settings agree with the text of the printed report. A shared
 * fixture fills one set of tables so that the conditional lines appear, and both tests search the
 * report made from it. The first test looks for labels anywhere in the text, changing the tables
 * and printing again for lines the fixture does not bring out. The second walks the setting
 * descriptions by handle and requires their labels to follow one another within an area.
 */
#include "config/report_labels.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "config/working_tables.h"
#include "report/report_text.h"

namespace tr8::config {
namespace {

// Tables in which every setting the report can print is printed: selective calling with group
// calls, status codes and a return call, sequences on standby and in communication, the timers
// that print only when set, a stop tone, a call button.
WorkingTables EverythingShown() {
    // Whatever is not set below keeps its startup value, so labels such as the volume's rely on
    // the startup tables to be printed.
    WorkingTables tables = StartupTables();
    // The tables are filled directly, without an editor, so the count has to be set along with the
    // channel it counts.
    tables.channelCount = 1;
    tables.channels[1] = {true, 1450, 125, 1450, 125, 5, 6};
    tables.selCallPresent = true;
    // Slot 0 holds 0 and the tones start at index 1: '1' and '2', then 'F' in the slots after
    // them, which is why digitCount is 2.
    tables.sequences[2].digits = {0, '1', '2', 'F', 'F', 'F', 'F'};
    tables.sequences[2].digitCount = 2;
    tables.returnCallSequence = 1;
    tables.groupCall = {true, true, true, '3'};
    tables.statusCodes = {true, true, true, '4'};
    tables.ptt.standbySequence = 1;
    tables.ptt.comSequence = 2;
    tables.ptt.carrierOverride = true;
    tables.ptt.overrideAutomatic = true;
    tables.com.endBusyWait = 5;
    tables.functions.antiBabble = 30;
    tables.functions.beepInterval = 10;
    tables.scan.stopTone = '5';
    tables.displaySymbols[kCallSymbol].width = 1;
    return tables;
}

TEST(ReportLabels, EveryLabelIsPrintedByTheReport) {
    WorkingTables tables = EverythingShown();
    const std::string report = report::ReportText(tables, "X.TR8", "");
    // The first report is already a finished string, so changing the tables here affects only the
    // later ones. 'F' means no stop tone, and the wait is set so that the listen time has a value
    // to print.
    tables.scan.stopTone = 'F';
    tables.scan.toneWait = 3;
    const std::string withoutStopTone = report::ReportText(tables, "X.TR8", "");
    for (const std::string_view label : {
             labels::kChannelCount,
             labels::kPreferredChannel,
             labels::kChannel,
             labels::kTxFrequency,
             labels::kRxFrequency,
             labels::kTxCtcss,
             labels::kRxCtcss,
             labels::kSelCallPresent,
             labels::kFirstToneTime,
             labels::kOtherToneTime,
             labels::kGapTime,
             labels::kCallTrain,
             labels::kEeaForCcir,
             labels::kRelayCheck,
             labels::kReturnCallSequence,
             labels::kGroupTone,
             labels::kGroupSend,
             labels::kGroupDecode,
             labels::kGeneralCall,
             labels::kStatusTone,
             labels::kStatusSend,
             labels::kStatusDecode,
             labels::kFleetReturnCall,
             labels::kAudioOnSelCall,
             labels::kStandbySequence,
             labels::kComSequence,
             labels::kCarrierOverride,
             labels::kOverrideAutomatic,
             labels::kTxOnBusy,
             labels::kRogerBeep,
             labels::kComStart,
             labels::kOnCallReceived,
             labels::kAfterRinging,
             labels::kOnIndividualCall,
             labels::kOnReturnCallDecoded,
             labels::kOnPtt,
             labels::kOnBusyReceived,
             labels::kComEnd,
             labels::kEndBusyWait,
             labels::kEndOnSequence,
             labels::kEndOnHpKey,
             labels::kAntiBabble,
             labels::kRingIndividual,
             labels::kRingGroup,
             labels::kRingReturn,
             labels::kBeepInterval,
             labels::kVolume,
             labels::kHorn,
             labels::kSpeaker,
             labels::kOnOffKey,
             labels::kEconomy,
             labels::kSynthTxDelay,
             labels::kSynthRxDelay,
             labels::kScanning,
             labels::kStopTone,
             labels::kToneWait,
             labels::kAtPowerOn,
             labels::kStopByPtt,
             labels::kStopByIncrement,
             labels::kResumeByIncrement,
             labels::kResumeOnBusyLoss,
             labels::kDisplay,
             labels::kCallButton,
             labels::kModel,
         }) {
        // EXPECT rather than ASSERT: the loop goes on after a miss, so one run names every missing
        // label.
        EXPECT_NE(report.find(label), std::string::npos) << std::string(label);
    }
    EXPECT_NE(withoutStopTone.find(labels::kListenTime), std::string::npos);
    // The single-tone mark, printed for a single-tone relay.
    tables.sequences[1].monoTone = true;
    // The report is made anew because the earlier strings do not follow the change to the tables.
    EXPECT_NE(report::ReportText(tables, "X.TR8", "").find(labels::kMonoTone), std::string::npos);
}

// The comparison lists an area's settings in the order of their handles; the report prints them
// in that order too, so a list of differences reads as the report does.
TEST(ReportLabels, EveryAreaPrintsItsSettingsInTheOrderOfTheirHandles) {
    const std::string report = report::ReportText(EverythingShown(), "X.TR8", "");
    for (const SettingArea area :
         {SettingArea::Channels, SettingArea::SelectiveCalling, SettingArea::Functions}) {
        // The search restarts at the top for each area, so the order of the areas among themselves
        // is not tested.
        std::size_t at = 0;
        std::string_view previous = "the start";
        for (std::size_t i = 0; i < kSettingCount; ++i) {
            const SettingDescription& setting = Setting(static_cast<SettingId>(i));
            // Skipping leaves the position alone, so handles of different areas may be
            // interleaved.
            if (setting.area != area) continue;
            // The search begins where the previous label was found. With that label at 400, one
            // standing only at 250 gives npos and fails, while one at 400 or later passes.
            const std::size_t found = report.find(setting.label, at);
            // ASSERT is needed here: carrying npos on as the next starting point would make every
            // later search fail too.
            ASSERT_NE(found, std::string::npos)
                << "\"" << setting.key << "\" is not printed after \"" << previous << "\"";
            at = found;
            previous = setting.key;
        }
    }
}

}  // namespace
}  // namespace tr8::config
