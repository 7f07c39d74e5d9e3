<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>addtaskView</name>
    <message>
        <source>addtaskView.title</source>
        <translation>Book a free slot</translation>
    </message>
    <message>
        <source>addtaskView.homeButton.label</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>addtaskView.slot.caption</source>
        <translation>Free slot</translation>
    </message>
    <message>
        <source>addtaskView.choice.caption</source>
        <translation>Who is the appointment for?</translation>
    </message>
    <message>
        <source>addtaskView.regularPatientCreateTaskButton.label</source>
        <translation>Registered patient</translation>
    </message>
    <message>
        <source>addtaskView.regularPatientCreateTaskButton.hint</source>
        <translation>Find by name among the clinic&apos;s patients</translation>
    </message>
    <message>
        <source>addtaskView.primaryPatientCreateTaskButton.label</source>
        <translation>New patient</translation>
    </message>
    <message>
        <source>addtaskView.primaryPatientCreateTaskButton.hint</source>
        <translation>First visit: name and phone</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.title</source>
        <translation>New patient</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.homeButton.label</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.lname.caption</source>
        <translation>Last name</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.fname.caption</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.sname.caption</source>
        <translation>Middle name</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.phone.caption</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.nextButton.label</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.lnameValidator.error</source>
        <translation>Enter the last name</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.fnameValidator.error</source>
        <translation>Enter the first name</translation>
    </message>
    <message>
        <source>createRegularTaskView.title</source>
        <translation>Book a patient</translation>
    </message>
    <message>
        <source>createRegularTaskView.patient.caption</source>
        <translation>Patient</translation>
    </message>
    <message>
        <source>createRegularTaskView.patientsComboBox.prompt</source>
        <translation>Start typing the name</translation>
    </message>
    <message>
        <source>createRegularTaskView.createtaskButton.label.add</source>
        <translation>Book</translation>
    </message>
    <message>
        <source>createRegularTaskView.createtaskButton.label.retry</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>createPrimaryTaskView.title</source>
        <translation>Book a new patient</translation>
    </message>
    <message>
        <source>createPrimaryTaskView.patient.caption</source>
        <translation>New patient</translation>
    </message>
    <message>
        <source>bookingForm.homeButton.label</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>bookingForm.room.caption</source>
        <translation>Room</translation>
    </message>
    <message>
        <source>bookingForm.room.prompt</source>
        <translation>Choose a room</translation>
    </message>
    <message>
        <source>bookingForm.time.caption</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>bookingForm.start.caption</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>bookingForm.end.caption</source>
        <translation>End</translation>
    </message>
    <message>
        <source>bookingForm.comment.caption</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>bookingForm.workdescription.caption</source>
        <translation>Work to be done</translation>
    </message>
    <message>
        <source>bookingForm.notice.noWorkplace</source>
        <translation>The chosen room has no workplace. Choose another room.</translation>
    </message>
    <message>
        <source>bookingForm.notice.noPreparedTask</source>
        <translation>The new patient&apos;s details are no longer kept. Go back and enter them again.</translation>
    </message>
    <message>
        <source>bookingForm.createtaskButton.label.toSchedule</source>
        <translation>To the schedule</translation>
    </message>
    <message>
        <source>bookingForm.createtaskButton.label.check</source>
        <translation>Check the schedule</translation>
    </message>
    <message>
        <source>bookingForm.inDoubt.booked</source>
        <translation>The answer was lost, but the appointment is in the schedule: it is booked.</translation>
    </message>
    <message>
        <source>bookingForm.inDoubt.notBooked</source>
        <translation>The answer was lost and the appointment is not in the schedule: it is safe to book it again.</translation>
    </message>
    <message>
        <source>bookingForm.inDoubt.unknown</source>
        <translation>The answer was lost and the schedule could not be checked. Check it before booking again.</translation>
    </message>
    <message>
        <source>bookingForm.workplace.caption</source>
        <translation>Workplace</translation>
    </message>
    <message>
        <source>bookingForm.quickLength.caption</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>bookingForm.quickLength.unit</source>
        <translation>min</translation>
    </message>
    <message>
        <source>bookingForm.room.missing</source>
        <translation>Choose the room for the appointment</translation>
    </message>
    <message>
        <source>createRegularTaskView.search.tooShort</source>
        <translation>Type at least three letters</translation>
    </message>
    <message>
        <source>createRegularTaskView.search.nothingFound</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>createRegularTaskView.patient.missing</source>
        <translation>Choose the patient from the names found</translation>
    </message>
    <message>
        <source>createRegularTaskView.newPatientOffer.label</source>
        <translation>Book as a new patient:</translation>
    </message>
</context>
</TS>
