<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>detailedSheduleView</name>
    <message>
        <source>detailedSheduleView.title</source>
        <translation>Appointment</translation>
    </message>
    <message>
        <source>detailedSheduleView.homeButton.label</source>
        <translation>Back to schedule</translation>
    </message>
    <message>
        <source>detailedSheduleView.menuCalloutButton.label</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>detailedSheduleView.callButton.label</source>
        <translation>Call</translation>
    </message>
    <message>
        <source>detailedSheduleView.callButton.label.nomobile</source>
        <translation>No mobile number</translation>
    </message>
    <message>
        <source>detailedSheduleView.phoneLink.accessible</source>
        <translation>Call the landline %1</translation>
    </message>
    <message>
        <source>detailedSheduleView.mobileLink.accessible</source>
        <translation>Call the mobile %1</translation>
    </message>
    <message>
        <source>detailedSheduleView.call.noDialer</source>
        <translation>This device has no app to make calls. Dial the number from a phone.</translation>
    </message>
    <message>
        <source>detailedSheduleView.createPatientCardButton.label</source>
        <translation>Create patient card</translation>
    </message>
    <message>
        <source>detailedSheduleView.deleteButton.label</source>
        <translation>Delete appointment</translation>
    </message>
    <message>
        <source>detailedSheduleView.confirmDeleteButton.label</source>
        <translation>Yes, delete</translation>
    </message>
    <message>
        <source>detailedSheduleView.cancelDeletButton.label</source>
        <translation>Keep it</translation>
    </message>
    <message>
        <source>detailedSheduleView.confirmDelete.question</source>
        <translation>Delete this appointment from the schedule?</translation>
    </message>
    <message>
        <source>detailedSheduleView.primaryPatient.notice</source>
        <translation>First visit: no patient card yet</translation>
    </message>
    <message>
        <source>detailedSheduleView.birthday.caption</source>
        <translation>Date of birth</translation>
    </message>
    <message>
        <source>detailedSheduleView.phone.caption</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>detailedSheduleView.mobile.caption</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <source>detailedSheduleView.cardNumber.caption</source>
        <translation>Card number</translation>
    </message>
    <message>
        <source>detailedSheduleView.workdescription.caption</source>
        <translation>Planned work</translation>
    </message>
    <message>
        <source>detailedSheduleView.comment.caption</source>
        <translation>Appointment comment</translation>
    </message>
    <message>
        <source>detailedSheduleView.notes.caption</source>
        <translation>Patient notes</translation>
    </message>
    <message numerus="yes">
        <source>detailedSheduleView.age.years</source>
        <translation>
            <numerusform>%n year</numerusform>
            <numerusform>%n years</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>detailedSheduleView.duration.minutes</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>detailedView.inDoubt.notDeleted</source>
        <translation>The answer was lost and the appointment is still in the schedule: it was not deleted. It is safe to delete it again.</translation>
    </message>
    <message>
        <source>detailedView.inDoubt.unknown</source>
        <translation>The answer was lost and the schedule could not be checked. Look at the schedule before deleting again.</translation>
    </message>
    <message>
        <source>detailedSheduleView.callButton.label.landline</source>
        <translation>No mobile number · call the landline below</translation>
    </message>
</context>
<context>
    <name>createPatientCardView</name>
    <message>
        <source>createPatientCardView.title</source>
        <translation>Patient card</translation>
    </message>
    <message>
        <source>createPatientCardView.homeButton.label</source>
        <translation>Back to the appointment without saving</translation>
    </message>
    <message>
        <source>createPatientCardView.saveButton.label</source>
        <translation>Save card</translation>
    </message>
    <message>
        <source>createPatientCardView.lname.caption</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>createPatientCardView.fname.caption</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>createPatientCardView.sname.caption</source>
        <translation>Middle name</translation>
    </message>
    <message>
        <source>createPatientCardView.dob.caption</source>
        <translation>Date of birth</translation>
    </message>
    <message>
        <source>createPatientCardView.dob.notChosen</source>
        <translation>not given</translation>
    </message>
    <message>
        <source>createPatientCardView.sex.caption</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>createPatientCardView.mphone.caption</source>
        <translation>Mobile phone</translation>
    </message>
    <message>
        <source>createPatientCardView.phone.caption</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>createPatientCardView.comment.caption</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>createPatientCardView.cardNumber.caption</source>
        <translation>Card No.</translation>
    </message>
    <message>
        <source>createPatientCardView.lnameValidator.error</source>
        <translation>Enter the last name</translation>
    </message>
    <message>
        <source>createPatientCardView.fnameValidator.error</source>
        <translation>Enter the first name</translation>
    </message>
</context>
<context>
    <name>SexToggleSwitchSkin</name>
    <message>
        <source>female</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>male</source>
        <translation>Male</translation>
    </message>
</context>
<context>
    <name>settingsView</name>
    <message>
        <source>settingsView.title</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>settingsView.homeButton.label</source>
        <translation>Back without saving</translation>
    </message>
    <message>
        <source>settingsView.serverAddress.caption</source>
        <translation>Clinic server address</translation>
    </message>
    <message>
        <source>settingsView.serverAddress.hint</source>
        <translation>host[:port]/path; https:// before it to encrypt</translation>
    </message>
    <message>
        <source>settingsView.quellonModeButton.label</source>
        <translation>Use the demonstration server</translation>
    </message>
    <message>
        <source>settingsView.locale.caption</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>settingsView.room.caption</source>
        <translation>Default room</translation>
    </message>
    <message>
        <source>settingsView.workTime.caption</source>
        <translation>Working hours</translation>
    </message>
    <message>
        <source>settingsView.startWorkTime.caption</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>settingsView.endWorkTime.caption</source>
        <translation>End</translation>
    </message>
    <message>
        <source>settingsView.saveSettingsButton.label</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>settingsView.busy.label</source>
        <translation>Loading rooms…</translation>
    </message>
    <message>
        <source>settingsView.roomsRetryButton.label</source>
        <translation>Load the rooms again</translation>
    </message>
    <message>
        <source>settingsView.keepDaysSwitch.label</source>
        <translation>Keep my days on this device</translation>
    </message>
    <message>
        <source>settingsView.keepDays.hint</source>
        <translation>Today and the days around it stay readable without a network, encrypted; signing out removes them.</translation>
    </message>
</context>
</TS>
