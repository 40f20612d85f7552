// The IR camera: switched on and off by the program, or by the driver that owns the mode.
#include <vector>

#include "link/WiiWindow1.h"
#include "remote/IrCamera.h"
#include "remote/OutputReports.h"

namespace wq::link {
namespace {

remote::OutputReport CameraMode() {
  return remote::ReportingModeReport(remote::InputReportId::ButtonData7, /*continuous=*/true);
}

}  // namespace

bool TWiiForm1::SetCameraOn(int sensitivity) {
  platform::HidDevice* device = Running_ ? SelectedDevice() : nullptr;
  if (device == nullptr) {
    return false;
  }
  if (device->DriverOwnsReportingMode()) {
    // The driver starts the camera for whoever opens its devices, and picks 0x37 for the two.
    if (!device->HoldDriverSensors(true)) {
      device->HoldDriverSensors(false);
      return false;
    }
    camera_ = CameraBy::Driver;
    return true;
  }
  std::vector<remote::OutputReport> startup = remote::CameraStartup(remote::IrFormat::Basic, sensitivity);
  startup.push_back(CameraMode());
  camera_ = CameraBy::Program;
  SendOutputSequence(std::move(startup));
  return true;
}

void TWiiForm1::SetCameraOff() {
  const CameraBy by = camera_;
  camera_ = CameraBy::Nobody;
  if (by == CameraBy::Driver) {
    if (platform::HidDevice* device = SelectedDevice()) {
      device->HoldDriverSensors(false);
    }
  } else if (by == CameraBy::Program) {
    EndSequence();
    for (const remote::OutputReport& report : remote::CameraShutdown()) {
      SendOutputReport(report);
    }
    SetReportMode30();
  }
}

void TWiiForm1::KeepCameraMode() {
  // The Remote stops its data reports after a status report until the mode is set again.
  if (camera_ == CameraBy::Program && !SequencePending()) {
    SendOutputReport(CameraMode());
  }
}

}  // namespace wq::link
